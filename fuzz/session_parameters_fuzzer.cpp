// libFuzzer target: the host's session parameters (the lines the host leaves for the module).
// Invariants: nothing throws; no line holds a line break; a missing or bad LANGUAGE or DEFAULT
// COMPANY falls back to 1.
#include "platform/rtl/format_settings.h"
#include "session/session_parameters.h"

#include <QString>
#include <cmath>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    korva::rtl::setFormatSettings({u',', u'.', QStringLiteral("dd/mm/yyyy")});
    const QString text =
        QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const QStringList lines = korva::parameterLines(text);
    for (const QString& line : lines)
        if (line.contains(u'\n'))
            std::abort();
    korva::languageParameter(lines);
    if (!std::isfinite(korva::defaultCompanyParameter(lines)))
        std::abort();
    return 0;
}
