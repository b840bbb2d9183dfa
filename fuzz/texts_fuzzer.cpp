// libFuzzer target: the number and date texts users type (the edits) and korva-report's options.
// The first byte picks what reads the rest. Invariants: only a ConversionError escapes a parse;
// a date read lies in years 1..9999 and reads back the same from its own text; options that
// parse name a valid period in order.
#include "apps/korva-report/report_options.h"
#include "platform/rtl/errors.h"
#include "platform/rtl/format_settings.h"
#include "platform/rtl/formatting.h"
#include "platform/ui/date_edit.h"

#include <QApplication>
#include <cstdint>
#include <cstdlib>

using namespace korva;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "fuzz_texts";
    static char* argv[] = {name, nullptr};
    static QApplication application(argc, argv);
    rtl::setFormatSettings({u',', u'.', QStringLiteral("dd/mm/yyyy")});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0)
        return 0;
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data) + 1,
                                           static_cast<qsizetype>(size - 1));
    try {
        switch (data[0] % 5) {
        case 0:
            rtl::parseInteger(text);
            break;
        case 1:
            rtl::parseFloat(text);
            break;
        case 2: {
            const rtl::DateTime value = rtl::parseDateTime(text);
            const int year = value.date().year();
            if (year < 1 || year > 9999)
                std::abort();
            if (rtl::parseDateTime(rtl::dateTimeToString(value)) != value)
                std::abort();
            break;
        }
        case 3: {
            static ui::DateEdit edit;
            edit.setText(text);
            if (const auto date = edit.date(); date && !date->isValid())
                std::abort();
            break;
        }
        default: {
            QString error;
            const auto options = batch::parseReportOptions(text.split(u'\n'), error);
            if (options &&
                (!options->from.isValid() || !options->to.isValid() || options->to < options->from))
                std::abort();
        }
        }
    } catch (const rtl::ConversionError&) {
    }
    return 0;
}
