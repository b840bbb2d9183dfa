// Test program of the report area: a QApplication for fonts and widgets, comma decimals.
#include "platform/rtl/format_settings.h"

#include <QApplication>
#include <gtest/gtest.h>

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    korva::rtl::FormatSettings settings;
    settings.decimalSeparator = u',';
    settings.thousandSeparator = u'.';
    korva::rtl::setFormatSettings(settings);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
