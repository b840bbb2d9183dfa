// Test program of the report area: a QApplication for fonts and widgets, comma decimals.
#include "tests/support/qt_test_main.h"

int main(int argc, char** argv) {
    return korva::test::runQtTests(argc, argv, korva::test::pinCommaDecimals);
}
