// Values between libpq and the data layer: binds as libpq takes them, results as rows.
#include "suitedb/postgres/pg_private.h"

#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QTime>
#include <algorithm>

namespace korva::suitedb::postgres::detail {

namespace {

// Converts values both ways between the data layer's variants and libpq's text format.
// paramValue() gives a bind its text and type, which PgConnection::run() sends and also adds to
// its key for prepared statements, so the same SQL with other bind types is prepared separately.
// resultSet() goes through a result cell by cell with value(), which chooses the conversion by the
// column's type. preparable() tells run() whether to prepare a command or send it directly.
constexpr Oid numericOid = 1700;
constexpr Oid timestampOid = 1114;

// The cases are OIDs of built-in types, which are the same in every database. Other types, among
// them those a database defines itself, are passed on as text.
data::FieldType fieldType(Oid type) {
    switch (type) {
    case 20:
    case 21:
    case 23:
    case 26:
    case 700:
    case 701:
    case 1700:
    case 16:
        return data::FieldType::Float;
    case 1082:
    case 1114:
    case 1184:
        return data::FieldType::DateTime;
    case 17:
        return data::FieldType::Blob;
    default:
        return data::FieldType::String;
    }
}

// A text that does not begin with an ISO date, such as "infinity", is returned as the text it is
// rather than as a wrong date.
rtl::Variant dateValue(const char* text) {
    // ISO: "YYYY-MM-DD[ HH:MM:SS[.ffffff]][+zz]"
    const QString s = QString::fromLatin1(text);
    const QDate d = QDate::fromString(s.left(10), Qt::ISODate);
    if (!d.isValid())
        return rtl::Variant::fromUString(s);
    double seconds = 0;
    // A text shorter than 19 characters is a date alone and stays at midnight. Otherwise
    // characters 11 to 18 are the clock: "2024-03-01 06:00:00" gives 21600 seconds, and 21600 /
    // 86400 adds 0.25 to the day number.
    if (s.size() >= 19) {
        const QTime t = QTime::fromString(s.mid(11, 8), QStringLiteral("HH:mm:ss"));
        seconds = t.msecsSinceStartOfDay() / 1000.0;
        if (s.size() > 19 && s[19] == u'.')
            seconds += QStringView(s)
                           .mid(19, s.indexOf(u'+', 19) < 0 ? -1 : s.indexOf(u'+', 19) - 19)
                           .toDouble();
    }
    return rtl::Variant::fromDate(
        rtl::DateTime::fromDays(rtl::DateTime::fromQDate(d).days() + seconds / 86400.0));
}

// A number as the embedded engine's driver gives it: a double, but a whole number beyond 2^53
// (where a double would lose digits) within 64 bits as the integer it is.
rtl::Variant numberValue(const char* text) {
    constexpr qint64 exactInDouble = qint64{1} << 53;
    const QByteArray number(text);
    QByteArray digits = number;
    if (const qsizetype point = digits.indexOf('.'); point >= 0) {
        // "12.50" has a digit other than zero after the point and is a double at once, while
        // "12.000" goes on as "12". An exponent after the point also ends here.
        if (std::any_of(digits.begin() + point + 1, digits.end(), [](char c) { return c != '0'; }))
            return rtl::Variant::fromDouble(number.toDouble());
        digits.truncate(point); // numeric's scale: "12.000"
    }
    bool whole = false;
    const qint64 n = digits.toLongLong(&whole);
    // 9007199254740992 is 2^53 and still a double; 9007199254740993 becomes an Int64. Texts that
    // toLongLong cannot read, such as "NaN", "1e+20" or a number beyond 64 bits, leave whole false
    // and fall to the double below.
    if (whole && (n > exactInDouble || n < -exactInDouble))
        return rtl::Variant::fromInt64(n);
    return rtl::Variant::fromDouble(number.toDouble());
}

rtl::Variant value(const PGresult* r, int row, int column) {
    // This must be asked first: PQgetvalue gives an empty string for NULL, which could not be told
    // from an empty text.
    if (PQgetisnull(r, row, column))
        return rtl::Variant::null();
    const char* text = PQgetvalue(r, row, column);
    // These two types are handled before fieldType() is asked. A boolean is labelled Float, but
    // its text is "t" or "f", which numberValue() would read as 0.
    switch (PQftype(r, column)) {
    case 16:
        return rtl::Variant::fromDouble(text[0] == 't' ? 1.0 : 0.0);
    case 17: {
        size_t length = 0;
        unsigned char* bytes =
            PQunescapeBytea(reinterpret_cast<const unsigned char*>(text), &length);
        // QByteArray copies the bytes, so libpq's buffer can be freed before the value is
        // returned.
        QByteArray raw(reinterpret_cast<const char*>(bytes), static_cast<qsizetype>(length));
        PQfreemem(bytes);
        return rtl::Variant::fromString(raw);
    }
    default:
        break;
    }
    switch (fieldType(PQftype(r, column))) {
    case data::FieldType::Float:
        return numberValue(text);
    case data::FieldType::DateTime:
        return dateValue(text);
    default:
        return rtl::Variant::fromUString(QString::fromUtf8(text));
    }
}

} // namespace

// A ParamValue starts as null with type 0, and only the end of the function clears the flag, so
// each early return sends an untyped NULL.
ParamValue paramValue(const rtl::Variant& v) {
    ParamValue p;
    switch (v.type()) {
    case rtl::VarType::Empty:
    case rtl::VarType::Null:
        return p;
    case rtl::VarType::Date: {
        const QDateTime dt = v.toDateTime().toQDateTime();
        // Whole seconds only: a fraction of a second in the variant is not sent.
        p.text = dt.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")).toUtf8();
        p.type = timestampOid;
        break;
    }
    case rtl::VarType::String:
    case rtl::VarType::UString:
    case rtl::VarType::OleStr: {
        const QString s = v.toString();
        if (s.isEmpty()) // '' is NULL
            return p;
        // Of unknown type: the server takes it as its context asks (a number, a date, a text).
        p.text = s.toUtf8();
        break;
    }
    case rtl::VarType::Double:
    case rtl::VarType::Single:
    case rtl::VarType::Currency:
        // The shortest text that reads back as the same double: 0.1 is sent as "0.1", without the
        // binary error that a fixed 17 digits would show.
        p.text = QString::number(v.toDouble(), 'g', QLocale::FloatingPointShortest).toUtf8();
        p.type = numericOid;
        break;
    case rtl::VarType::Boolean:
        p.text = v.toBool() ? "1" : "0";
        p.type = numericOid;
        break;
    default:
        p.text = QByteArray::number(static_cast<qlonglong>(v.toInt64()));
        p.type = numericOid;
        break;
    }
    p.null = false;
    return p;
}

data::ResultSet resultSet(const PGresult* r) {
    data::ResultSet out;
    if (PQresultStatus(r) != PGRES_TUPLES_OK) {
        // PQcmdTuples gives an empty string for commands that count no rows, and toLongLong turns
        // that into 0.
        out.rowsAffected = QByteArray(PQcmdTuples(const_cast<PGresult*>(r))).toLongLong();
        return out;
    }
    out.returnsRows = true;
    const int columns = PQnfields(r), rows = PQntuples(r);
    // Columns are described even when no row came back; PgCursor takes its column list from its
    // first batch, which may be empty.
    for (int c = 0; c < columns; ++c)
        out.columns.push_back({QString::fromUtf8(PQfname(r, c)), fieldType(PQftype(r, c))});
    out.rows.reserve(static_cast<std::size_t>(rows));
    for (int row = 0; row < rows; ++row) {
        std::vector<rtl::Variant> values;
        values.reserve(static_cast<std::size_t>(columns));
        for (int c = 0; c < columns; ++c)
            values.push_back(value(r, row, c));
        out.rows.push_back(std::move(values));
    }
    return out;
}

// The test is case-sensitive and allows no leading space, so "select" or " SELECT" is not prepared
// and goes through PQexecParams.
bool preparable(const QString& text) {
    return text.startsWith(QLatin1String("SELECT")) || text.startsWith(QLatin1String("INSERT")) ||
           text.startsWith(QLatin1String("UPDATE")) || text.startsWith(QLatin1String("DELETE")) ||
           text.startsWith(QLatin1String("WITH"));
}

} // namespace korva::suitedb::postgres::detail
