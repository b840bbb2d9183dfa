// Reading and consuming the host's session parameters.
#include "session/session_parameters.h"

#include "platform/data/driver.h"
#include "platform/data/query.h"
#include "platform/rtl/errors.h"
#include "platform/rtl/formatting.h"
#include "session/routines.h"

#include <limits>

namespace korva {

// Turns the host's session rows into "name=value" text, splits such text into lines and reads
// single values from a list of them. The text is complete before the rows are deleted, so a
// failure while reading leaves them in place, and a later call finds only rows that are still
// there or new. The two value readers fall back to 1 on a missing or unconvertible value instead
// of throwing.
QString LeParametrosSessao() {
    data::Query query;
    query.setDatabaseName(QString::fromLatin1(databaseAlias));
    // In LIKE the asterisks are literal characters; only the percent sign is a wildcard.
    query.setSql({QStringLiteral(
        "select * from korva.korva_session where name like '*BDE*%' order by n_value")});
    query.open();
    QString text;
    for (query.first(); !query.eof(); query.next()) {
        QString name = query.fieldByName(QStringLiteral("name")).asString();
        name.remove(QLatin1String(sessionParameterMarker), Qt::CaseSensitive);
        const QString value = query.fieldByName(QStringLiteral("c_value")).asString();
        text += name + u'=' + value + QStringLiteral("\r\n");
    }
    query.close();
    query.setSql({QStringLiteral("delete korva.korva_session where name like '*BDE*%'")});
    query.execSql();
    return text;
}

QStringList parameterLines(const QString& text) {
    QStringList lines = text.split(u'\n');
    for (QString& line : lines)
        if (line.endsWith(u'\r'))
            line.chop(1);
    // "A=1\r\nB=2\r\n" splits into "A=1", "B=2" and an empty piece, which is dropped here. An
    // empty text thus gives an empty list.
    if (!lines.isEmpty() && lines.back().isEmpty())
        lines.removeLast();
    return lines;
}

int languageParameter(const QStringList& params) {
    bool found = false;
    const QString value = data::paramValue(params, QStringLiteral("LANGUAGE"), &found);
    if (!found)
        return 1;
    try {
        const std::int64_t number = rtl::parseInteger(value);
        // The parsed number has 64 bits; without this test the cast could turn a huge value into
        // an unrelated language number.
        if (number < std::numeric_limits<int>::min() || number > std::numeric_limits<int>::max())
            return 1;
        return static_cast<int>(number);
    } catch (const rtl::ConversionError&) {
        return 1;
    }
}

double defaultCompanyParameter(const QStringList& params) {
    bool found = false;
    const QString value = data::paramValue(params, QStringLiteral("DEFAULT COMPANY"), &found);
    if (!found)
        return 1;
    try {
        return rtl::parseFloat(value);
    } catch (const rtl::ConversionError&) {
        return 1;
    }
}

} // namespace korva
