// Test program of the window layer: a QApplication on the offscreen platform, comma decimals.
#include "tests/support/qt_test_main.h"
#include "tests/ui/fixture.h"

#include <QTest>

namespace korva::ui::test {

bool activate(QWidget* window) {
    window->show();
    window->activateWindow();
    return QTest::qWaitForWindowActive(window);
}

} // namespace korva::ui::test

int main(int argc, char** argv) {
    return korva::test::runQtTests(argc, argv, korva::test::pinCommaDecimals);
}
