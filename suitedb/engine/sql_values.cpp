// Conversion of values between SQLite and variants, and reading of result rows.
#include "suitedb/engine/sql_values.h"

#include "suitedb/engine/oracle_values.h"

#include <cmath>

namespace korva::suitedb::detail {

namespace {

// Carries values across the border between SQLite and variants, in both directions. Function
// arguments come in through fromSqlite, while resultVariant and bindVariant send values out, with
// dates as storage text and empty text as NULL. Query results go through collectRows in two
// passes: readRow first copies every row into cells, then columnsOf settles the column types and
// rowValues turns the cells into variants of those types. The passes cannot be merged, because a
// column without a declared type is typed by the values of all rows.
bool isIntegerKind(rtl::VarType t) {
    using V = rtl::VarType;
    return t == V::SmallInt || t == V::Integer || t == V::ShortInt || t == V::Byte ||
           t == V::Word || t == V::LongWord || t == V::Int64 || t == V::UInt64;
}

// Clears the by-reference flag, so that a variant referring to an integer is classified like one
// holding it.
rtl::VarType baseType(const rtl::Variant& v) {
    return static_cast<rtl::VarType>(v.typeCode() &
                                     ~static_cast<std::uint16_t>(rtl::VarType::ByRef));
}

// Matches parts of the type name in upper case, so varchar2(30) is a String and NUMBER(10,2) a
// Float. The first match wins. Unknown, for a missing or unmatched type, makes columnsOf decide by
// the values.
data::FieldType declaredType(const char* decl) {
    if (!decl)
        return data::FieldType::Unknown;
    const QString t = QString::fromUtf8(decl).toUpper();
    if (t.startsWith(QLatin1String("DATE")) || t.startsWith(QLatin1String("TIMESTAMP")))
        return data::FieldType::DateTime;
    if (t.contains(QLatin1String("BLOB")) || t.contains(QLatin1String("RAW")))
        return data::FieldType::Blob;
    if (t.contains(QLatin1String("CHAR")) || t.contains(QLatin1String("TEXT")) ||
        t.contains(QLatin1String("CLOB")))
        return data::FieldType::String;
    if (t.contains(QLatin1String("NUM")) || t.contains(QLatin1String("INT")) ||
        t.contains(QLatin1String("DEC")) || t.contains(QLatin1String("FLOAT")) ||
        t.contains(QLatin1String("REAL")) || t.contains(QLatin1String("DOUBLE")))
        return data::FieldType::Float;
    return data::FieldType::Unknown;
}

// Up to 2^53 = 9007199254740992 every whole number has an exact double; 9007199254740993 is the
// first that does not and would become 9007199254740992.
constexpr sqlite3_int64 kExactInDouble = sqlite3_int64{1} << 53;

} // namespace

rtl::Variant fromSqlite(sqlite3_value* v) {
    switch (sqlite3_value_type(v)) {
    case SQLITE_INTEGER:
        return rtl::Variant::fromInt64(sqlite3_value_int64(v));
    case SQLITE_FLOAT:
        return rtl::Variant::fromDouble(sqlite3_value_double(v));
    case SQLITE_TEXT:
        // Passing the byte length keeps a text with an embedded zero whole. The QString is a copy,
        // so the variant does not depend on SQLite's buffer.
        return rtl::Variant::fromUString(QString::fromUtf8(
            reinterpret_cast<const char*>(sqlite3_value_text(v)), sqlite3_value_bytes(v)));
    case SQLITE_BLOB:
        return rtl::Variant::fromString(
            QByteArray(static_cast<const char*>(sqlite3_value_blob(v)), sqlite3_value_bytes(v)));
    default:
        return rtl::Variant::null();
    }
}

void resultVariant(sqlite3_context* ctx, const rtl::Variant& v) {
    const rtl::VarType t = baseType(v);
    if (v.isBlank()) {
        sqlite3_result_null(ctx);
    } else if (t == rtl::VarType::Date) {
        // The UTF-8 bytes are a temporary that dies at the end of this statement; SQLITE_TRANSIENT
        // makes SQLite copy them first.
        sqlite3_result_text(ctx, storageText(v.toDateTime()).toUtf8().constData(), -1,
                            SQLITE_TRANSIENT);
    } else if (t == rtl::VarType::Boolean) {
        // SQLite has no Boolean type, so the value goes out as an INTEGER.
        sqlite3_result_int(ctx, v.toBool() ? 1 : 0);
    } else if (isIntegerKind(t)) {
        // Integers are handled before the isNumeric branch, whose double would lose digits past
        // 2^53.
        sqlite3_result_int64(ctx, v.toInt64());
    } else if (v.isNumeric()) {
        sqlite3_result_double(ctx, normalize(v.toDouble()));
    } else {
        const QByteArray utf8 = v.toString().toUtf8();
        if (utf8.isEmpty())
            sqlite3_result_null(ctx);
        else
            sqlite3_result_text(ctx, utf8.constData(), static_cast<int>(utf8.size()),
                                SQLITE_TRANSIENT);
    }
}

// `i` counts from 1, like the ?1, ?2 that the emitter writes, where a name used twice shares one
// number. SQLite's result code is returned for the caller to check; binding to a statement that
// was stepped and not reset gives SQLITE_MISUSE.
int bindVariant(sqlite3_stmt* st, int i, const rtl::Variant& v) {
    const rtl::VarType t = baseType(v);
    if (v.isBlank())
        return sqlite3_bind_null(st, i);
    if (t == rtl::VarType::Date)
        return sqlite3_bind_text(st, i, storageText(v.toDateTime()).toUtf8().constData(), -1,
                                 SQLITE_TRANSIENT);
    if (t == rtl::VarType::Boolean)
        return sqlite3_bind_int(st, i, v.toBool() ? 1 : 0);
    if (isIntegerKind(t))
        return sqlite3_bind_int64(st, i, v.toInt64());
    if (v.isNumeric())
        return sqlite3_bind_double(st, i, v.toDouble());
    if (t == rtl::VarType::String) {
        // 8-bit text: Latin-1 characters.
        const QByteArray utf8 = v.toString().toUtf8();
        return utf8.isEmpty() ? sqlite3_bind_null(st, i)
                              : sqlite3_bind_text(st, i, utf8.constData(),
                                                  static_cast<int>(utf8.size()), SQLITE_TRANSIENT);
    }
    const QByteArray utf8 = v.toString().toUtf8();
    if (utf8.isEmpty())
        return sqlite3_bind_null(st, i);
    return sqlite3_bind_text(st, i, utf8.constData(), static_cast<int>(utf8.size()),
                             SQLITE_TRANSIENT);
}

// Valid only after a step that returned SQLITE_ROW. Texts and blobs are copied, since SQLite's
// pointers die with the next step. A NULL leaves the cell at its defaults.
CellRow readRow(sqlite3_stmt* st) {
    const int n = sqlite3_column_count(st);
    CellRow row(static_cast<std::size_t>(n));
    for (int c = 0; c < n; ++c) {
        Cell& cell = row[static_cast<std::size_t>(c)];
        cell.type = sqlite3_column_type(st, c);
        if (cell.type == SQLITE_INTEGER) {
            cell.integer = sqlite3_column_int64(st, c);
            // Both forms are kept: rowValues uses the double within 2^53 and the exact integer
            // beyond.
            cell.number = static_cast<double>(cell.integer);
        } else if (cell.type == SQLITE_FLOAT) {
            // Past 2^53 a double is a whole number, often the result of integer arithmetic
            // past 64 bits (2^63): rounding it to 15 digits would make up the rest.
            const double d = sqlite3_column_double(st, c);
            // Below the limit, 0.30000000000000004 from 0.1 + 0.2 becomes 0.3. Above it, 15 digits
            // would turn 9223372036854775808 into 9223372036854780000.
            cell.number = std::fabs(d) < static_cast<double>(kExactInDouble) ? normalize(d) : d;
        } else if (cell.type == SQLITE_TEXT)
            cell.text = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, c)),
                                          sqlite3_column_bytes(st, c));
        else if (cell.type == SQLITE_BLOB)
            cell.bytes = QByteArray(static_cast<const char*>(sqlite3_column_blob(st, c)),
                                    sqlite3_column_bytes(st, c));
    }
    return row;
}

std::vector<data::ColumnInfo> columnsOf(sqlite3_stmt* st, const std::vector<CellRow>& rows) {
    std::vector<data::ColumnInfo> columns;
    const int n = sqlite3_column_count(st);
    for (int c = 0; c < n; ++c) {
        data::ColumnInfo info;
        info.name = QString::fromUtf8(sqlite3_column_name(st, c));
        // SQLite reports a declared type only for a result column that comes straight from a table
        // column; for an expression it returns null, which leads to the search below.
        info.type = declaredType(sqlite3_column_decltype(st, c));
        if (info.type == data::FieldType::Unknown) {
            // No declared type: decide by the values; texts that are all dates make a date column.
            bool anyText = false, allDates = true;
            for (const auto& row : rows) {
                const Cell& cell = row[static_cast<std::size_t>(c)];
                if (cell.type == SQLITE_NULL)
                    continue;
                // The first value that is not NULL fixes the type, and later ones of another kind
                // do not change it: 5 followed by 'x' stays Float.
                if (info.type == data::FieldType::Unknown)
                    info.type = cell.type == SQLITE_TEXT   ? data::FieldType::String
                                : cell.type == SQLITE_BLOB ? data::FieldType::Blob
                                                           : data::FieldType::Float;
                if (cell.type == SQLITE_TEXT) {
                    anyText = true;
                    // One text that is not in the storage form is enough to keep the column a
                    // String.
                    allDates = allDates && isStorageText(cell.text);
                }
            }
            if (info.type == data::FieldType::String && anyText && allDates)
                info.type = data::FieldType::DateTime;
            // No rows, or nothing but NULLs, gives no evidence, so the column falls back to
            // String.
            if (info.type == data::FieldType::Unknown)
                info.type = data::FieldType::String;
        }
        columns.push_back(info);
    }
    return columns;
}

// `columns` must describe at least as many columns as the row has cells, in the same order,
// because it is indexed by cell position.
std::vector<rtl::Variant> rowValues(const CellRow& row,
                                    const std::vector<data::ColumnInfo>& columns) {
    std::vector<rtl::Variant> values;
    values.reserve(row.size());
    for (std::size_t c = 0; c < row.size(); ++c) {
        const Cell& cell = row[c];
        switch (cell.type) {
        case SQLITE_INTEGER:
            // Beyond 2^53 a double would lose digits: keep the integer.
            if (cell.integer > kExactInDouble || cell.integer < -kExactInDouble) {
                // Only this value becomes an Int64; the column's type is unchanged, so a Float
                // column can hold both Int64 and Double variants.
                values.push_back(rtl::Variant::fromInt64(cell.integer));
                break;
            }
            [[fallthrough]];
        case SQLITE_FLOAT:
            values.push_back(rtl::Variant::fromDouble(cell.number));
            break;
        case SQLITE_TEXT:
            // The column's type decides, not the look of the text: a date-like text in a VARCHAR2
            // column stays text. In a date column, a text that does not parse is passed on as it
            // is rather than dropped.
            if (columns[c].type == data::FieldType::DateTime) {
                if (auto d = parseStorageText(cell.text)) {
                    values.push_back(rtl::Variant::fromDate(*d));
                    break;
                }
            }
            values.push_back(rtl::Variant::fromUString(cell.text));
            break;
        case SQLITE_BLOB:
            values.push_back(rtl::Variant::fromString(cell.bytes));
            break;
        default:
            values.push_back(rtl::Variant::null());
        }
    }
    return values;
}

data::ResultSet collectRows(sqlite3_stmt* st, const std::function<void(int)>& fail) {
    data::ResultSet rs;
    rs.returnsRows = true;
    std::vector<CellRow> cells;
    int rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW)
        cells.push_back(readRow(st));
    // If `fail` returned, the rows read before the error would be handed out as a complete result.
    if (rc != SQLITE_DONE)
        fail(rc);
    rs.columns = columnsOf(st, cells);
    rs.rows.reserve(cells.size());
    for (CellRow& row : cells) {
        rs.rows.push_back(rowValues(row, rs.columns));
        // The swap with an empty temporary releases the row's storage at once, which clear() would
        // keep, so a large result is not held in full in both forms.
        CellRow().swap(row); // the cells go as their values come
    }
    return rs;
}

} // namespace korva::suitedb::detail
