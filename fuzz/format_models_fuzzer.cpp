// libFuzzer target: Oracle format models (TO_CHAR/TO_DATE/TO_NUMBER) and nlsparam texts.
// Input: the model, a newline, the text. Invariants: only ServerError escapes; a date that
// parsed lies in years 1..9999 and formats again under the same model.
#include "platform/rtl/datetime.h"
#include "suitedb/engine/decimal.h"
#include "suitedb/engine/format_models.h"
#include "suitedb/engine/server_error.h"

#include <cstdint>
#include <cstdlib>

using namespace korva;
using namespace korva::suitedb;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QString input =
        QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const qsizetype newline = input.indexOf(u'\n');
    const QString model = newline < 0 ? input : input.left(newline);
    const QString text = newline < 0 ? QString() : input.mid(newline + 1);
    const detail::DateLanguage& language =
        *detail::dateLanguage(QStringLiteral("BRAZILIAN PORTUGUESE"));
    const detail::NumberSymbols symbols{u',', u'.', QStringLiteral("R$")};
    try {
        detail::formatDateModel(rtl::DateTime::fromParts(2024, 3, 5, 14, 7, 9), model, language);
    } catch (const ServerError&) {
    }
    rtl::DateTime parsed;
    bool ok = false;
    try {
        parsed = detail::parseDateModel(text, model, language,
                                        rtl::DateTime::fromParts(2024, 5, 15, 10, 30, 0));
        ok = true;
    } catch (const ServerError&) {
    }
    if (ok) {
        const int year = parsed.date().year();
        if (year < 1 || year > 9999)
            std::abort();
        try {
            detail::formatDateModel(parsed, model, language);
        } catch (const ServerError&) {
            std::abort(); // a model that read a date must write one
        }
    }
    for (double v : {0.0, -1.5, 0.005, 1234.5678, 1e20, -1e-7, 9.999999999999999e22})
        try {
            detail::formatNumberModel(detail::Decimal::fromDouble(v), model, symbols);
        } catch (const ServerError&) {
        }
    try {
        detail::parseNumberModel(text, model, symbols);
    } catch (const ServerError&) {
    }
    try {
        detail::parseNlsParameters(text);
    } catch (const ServerError&) {
    }
    return 0;
}
