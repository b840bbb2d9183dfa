// Test program of the lookup dialogs and the grid layer: a QApplication on the offscreen platform.
#include "tests/lookup/lookup_fixture.h"
#include "tests/support/qt_test_main.h"

int main(int argc, char** argv) {
    return korva::test::runQtTests(argc, argv, [] {
        korva::test::pinCommaDecimals();
        korva::test::registerLookupDriver();
    });
}
