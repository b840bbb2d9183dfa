// Private: Oracle's format models for TO_CHAR, TO_DATE and TO_NUMBER, and its date languages.
#pragma once

#include "platform/rtl/datetime.h"
#include "suitedb/sql/function_rules.h"

#include <QString>
#include <QStringList>
#include <optional>

namespace korva::suitedb::detail {

/// The date languages are the table both back ends share.
using sql::DateLanguage;
using sql::dateLanguage;

/// TO_CHAR(date, model). Elements: YYYY YYY YY Y IYYY RRRR RR MM MON MONTH DD DDD D DY DAY HH
/// HH12 HH24 MI SS SSSSS AM PM A.M. P.M. Q WW IW W J, FM (toggles fill mode), FX, punctuation
/// and "quoted text". Names take the case of the element ("Month", "MONTH", "month").
/// Throws ORA-01821 for anything else.
QString formatDateModel(const rtl::DateTime& value, const QString& model,
                        const DateLanguage& language);

/// TO_DATE(text, model): Oracle's matching rules, strict under FX. Fields the text leaves out
/// default to the first day of `now`'s month at midnight. Throws the ORA-018xx errors Oracle
/// raises (01821 bad model, 01830 text longer than the model, 01840 text too short under FX,
/// 01841 year, 01843 month, 01846 weekday, 01847 day, 01839 day not in month, 01849-01853
/// time fields, 01855 meridian, 01858 non-numeric, 01861 literal, 01862 length under FX, 01810
/// element twice, 01820 element not allowed in input).
rtl::DateTime parseDateModel(const QString& text, const QString& model,
                             const DateLanguage& language, const rtl::DateTime& now);

/// The characters a number model's D, G and L stand for.
struct NumberSymbols {
    QChar decimal = u'.';
    QChar group = u',';
    QString currency = QStringLiteral("$");
};

class Decimal;

/// TO_CHAR(number, model) with 9 0 . , D G $ L S (first or last) MI (last) and FM. The value is
/// rounded half away from zero, every digit kept. A value with more integer digits than the
/// model holds gives '#'s. Throws ORA-01481 for a bad model.
QString formatNumberModel(const Decimal& value, const QString& model, const NumberSymbols& symbols);

/// TO_NUMBER(text, model): the text must fit the model (digits, separators, sign, currency);
/// throws ORA-01722 when it does not, ORA-01481 for a bad model.
Decimal parseNumberModel(const QString& text, const QString& model, const NumberSymbols& symbols);

/// The settings of an nlsparam argument ("NLS_DATE_LANGUAGE = AMERICAN",
/// "NLS_NUMERIC_CHARACTERS = ',.' NLS_CURRENCY = 'R$'"), names upper case. Throws ORA-12702
/// for a text it cannot read or a name it does not know.
struct NlsParameters {
    const DateLanguage* language = nullptr;
    std::optional<QChar> decimal;
    std::optional<QChar> group;
    std::optional<QString> currency;
};
NlsParameters parseNlsParameters(const QString& text);

} // namespace korva::suitedb::detail
