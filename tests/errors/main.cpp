// Test program of error reporting: a QApplication on the offscreen platform around GoogleTest.
#include "tests/errors/fault_driver.h"
#include "tests/module/suite_fixture.h"
#include "tests/support/qt_test_main.h"

int main(int argc, char** argv) {
    return korva::test::runQtTests(argc, argv, [] {
        korva::test::registerTestDriver();
        korva::test::installFaultDriver();
    });
}
