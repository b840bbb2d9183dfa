// Test program of the batch area: korva-report's options, progress and runs.
#include "tests/support/qt_test_main.h"

int main(int argc, char** argv) {
    return korva::test::runQtTests(argc, argv);
}
