// The main of the test programs that need a QApplication.
#include "tests/support/qt_test_main.h"

#include "platform/rtl/format_settings.h"

#include <QApplication>
#include <gtest/gtest.h>

namespace korva::test {

void pinCommaDecimals() {
    rtl::FormatSettings settings;
    settings.decimalSeparator = u',';
    settings.thousandSeparator = u'.';
    rtl::setFormatSettings(settings);
}

int runQtTests(int argc, char** argv, void (*prepare)()) {
    // Must come before the QApplication, which picks its platform plugin while it is constructed.
    // An empty variable counts as unset.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (prepare)
        prepare();
    ::testing::InitGoogleTest(&argc, argv);
    // app is a local, so it outlives every test run here.
    return RUN_ALL_TESTS();
}

} // namespace korva::test
