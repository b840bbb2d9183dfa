// TO_CHAR, TO_DATE and TO_NUMBER, with and without a format model.
#include "suitedb/engine/decimal.h"
#include "suitedb/engine/format_models.h"
#include "suitedb/engine/function_support.h"
#include "suitedb/engine/number_functions.h"

namespace korva::suitedb::functions {

namespace {

// The session's settings, overridden by an nlsparam argument when there is one.
struct Settings {
    const detail::DateLanguage* language;
    detail::NumberSymbols symbols;
};

Settings settingsOf(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    const NlsSettings& nls = sessionOf(ctx).nls;
    Settings s;
    s.language = detail::dateLanguage(nls.dateLanguage);
    if (!s.language)
        s.language = detail::dateLanguage(QStringLiteral("AMERICAN"));
    s.symbols = {nls.decimalSeparator, nls.groupSeparator, nls.currency};
    if (argc > 2) {
        const detail::NlsParameters p = detail::parseNlsParameters(text(ctx, argv[2]));
        if (p.language)
            s.language = p.language;
        s.symbols.decimal = p.decimal.value_or(s.symbols.decimal);
        s.symbols.group = p.group.value_or(s.symbols.group);
        s.symbols.currency = p.currency.value_or(s.symbols.currency);
    }
    return s;
}

} // namespace

// TO_CHAR(value [, model [, nlsparam]]): a date or a number to text; text passes.
void toChar(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    guarded(ctx, [&] {
        if (anyNull(argc, argv))
            return sqlite3_result_null(ctx);
        const Settings settings = settingsOf(ctx, argc, argv);
        if (isDateText(argv[0])) {
            const QString model = argc > 1 ? text(ctx, argv[1]) : sessionOf(ctx).nls.dateFormat;
            return resultText(
                ctx, detail::formatDateModel(*dateArg(ctx, argv[0]), model, *settings.language));
        }
        if (argc == 1) {
            if (sqlite3_value_type(argv[0]) == SQLITE_TEXT)
                return resultText(ctx, text(ctx, argv[0]));
            // Every digit the NUMBER has, as Oracle writes them (.3333...3 for 1/3).
            const std::string digits = detail::oracleNumberText(
                detail::numberArg(ctx, argv[0]), sessionOf(ctx).nls.decimalSeparator);
            return sqlite3_result_text(ctx, digits.data(), static_cast<int>(digits.size()),
                                       SQLITE_TRANSIENT);
        }
        resultText(ctx, detail::formatNumberModel(detail::numberArg(ctx, argv[0]),
                                                  text(ctx, argv[1]), settings.symbols));
    });
}

// TO_DATE(text [, model [, nlsparam]]). A text in the storage form that the model does not
// read is taken as the date it is, through the session's date format, as Oracle converts a DATE
// given where text belongs.
void toDate(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    guarded(ctx, [&] {
        if (anyNull(argc, argv))
            return sqlite3_result_null(ctx);
        if (argc == 1)
            return resultDate(ctx, *dateArg(ctx, argv[0]));
        const Settings settings = settingsOf(ctx, argc, argv);
        SessionImpl& session = sessionOf(ctx);
        const QString model = text(ctx, argv[1]);
        const rtl::DateTime now = session.owner->sysdate();
        try {
            resultDate(ctx,
                       detail::parseDateModel(text(ctx, argv[0]), model, *settings.language, now));
        } catch (const ServerError&) {
            if (!isDateText(argv[0]))
                throw;
            const QString asText = detail::formatDateModel(
                *dateArg(ctx, argv[0]), session.nls.dateFormat, *settings.language);
            resultDate(ctx, detail::parseDateModel(asText, model, *settings.language, now));
        }
    });
}

// TO_NUMBER(text [, model [, nlsparam]]): numbers pass.
void toNumber(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    guarded(ctx, [&] {
        if (anyNull(argc, argv))
            return sqlite3_result_null(ctx);
        if (argc == 1 || isNumeric(argv[0]))
            return detail::resultDecimal(ctx, detail::numberArg(ctx, argv[0]));
        const Settings settings = settingsOf(ctx, argc, argv);
        detail::resultDecimal(ctx, detail::parseNumberModel(text(ctx, argv[0]), text(ctx, argv[1]),
                                                            settings.symbols));
    });
}

} // namespace korva::suitedb::functions
