// Test program of the movement report: a QApplication on the offscreen platform around GoogleTest.
#include "tests/report_movement/movement_fixture.h"
#include "tests/support/qt_test_main.h"

int main(int argc, char** argv) {
    return korva::test::runQtTests(argc, argv, [] {
        korva::test::registerTestDriver();
        korva::test::pinCommaDecimals();
    });
}
