// Test program of the window layer: a QApplication on the offscreen platform around GoogleTest.
#include "platform/rtl/format_settings.h"
#include "tests/ui/fixture.h"

#include <QApplication>
#include <QTest>

namespace korva::ui::test {

bool activate(QWidget* window) {
    window->show();
    window->activateWindow();
    return QTest::qWaitForWindowActive(window);
}

} // namespace korva::ui::test

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication qtApp(argc, argv);
    // Portuguese-style separators, as the suite's users have them.
    korva::rtl::FormatSettings settings;
    settings.decimalSeparator = u',';
    settings.thousandSeparator = u'.';
    korva::rtl::setFormatSettings(settings);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
