// libFuzzer target: the report layout reader (the stored JSON layouts).
// Invariant: a layout is read or refused with a ReportError, never anything else.
#include "platform/report/layout.h"
#include "platform/report/report_error.h"

#include <QByteArray>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray json(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    try {
        korva::report::parseLayout(json);
    } catch (const korva::report::ReportError&) {
    }
    return 0;
}
