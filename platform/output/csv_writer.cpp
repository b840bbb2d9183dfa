// RFC 4180 CSV output.
#include "platform/output/csv_writer.h"

#include "platform/output/output_error.h"

#include <QFileDevice>
#include <QIODevice>
#include <QRegularExpression>
#include <charconv>
#include <cmath>

namespace korva::output {
namespace {

// Turns variants into CSV lines and writes them to a device in large blocks. field() formats one
// value by its type, writeHeader() and writeRow() join the fields with commas, and endLine()
// passes the buffer on once it reaches flushSize. Failed writes are reported as exceptions from
// whichever call happens to flush. Callers should therefore end with finish(), because the
// destructor discards errors.
constexpr qsizetype flushSize = 1 << 16;

// Quotes only when a comma, quote or line break requires it, and doubles inner quotes: a"b becomes
// "a""b".
QByteArray quoted(const QByteArray& text) {
    if (!text.contains(',') && !text.contains('"') && !text.contains('\r') && !text.contains('\n'))
        return text;
    QByteArray result;
    result.reserve(text.size() + 2);
    result += '"';
    for (const char c : text) {
        if (c == '"')
            result += '"';
        result += c;
    }
    result += '"';
    return result;
}

QByteArray number(double value, int minPlaces) {
    // Infinity and NaN have no decimal form and become an empty field.
    if (!std::isfinite(value))
        return {};
    if (value == 0)
        value = 0; // no "-0"
    // Fixed notation, no exponent, no locale: the shortest digits that round-trip, which are
    // the decimal the database holds, padded to `minPlaces` places.
    char digits[400];
    // The buffer cannot overflow: the shortest fixed form of a double stays below 350 characters,
    // even for the largest and smallest values.
    const auto result =
        std::to_chars(digits, digits + sizeof digits, value, std::chars_format::fixed);
    QByteArray text(digits, result.ptr - digits);
    // Pads but never rounds. With minPlaces 2, 7 becomes 7.00, 12.5 becomes 12.50 and 1.234 stays
    // as it is.
    if (minPlaces > 0) {
        const qsizetype point = text.indexOf('.');
        const qsizetype places = point < 0 ? 0 : text.size() - point - 1;
        if (point < 0)
            text += '.';
        text.append(minPlaces - places > 0 ? minPlaces - places : 0, '0');
    }
    return text;
}

// A text cell; one that a spreadsheet would take for a formula is defused the usual way.
QByteArray textField(QString value, bool raw) {
    // Removed first, so that the check below sees the first character that remains.
    value.remove(QChar(u'\0'));
    static const QRegularExpression plainNumber(
        QStringLiteral("^[+-]?(\\d+\\.?\\d*|\\.\\d+)([eE][+-]?\\d+)?$"));
    // Signed numbers keep their form: -5 passes unchanged, while -5+A1 gets a leading apostrophe.
    // With raw set, no apostrophe is added.
    if (!raw && !value.isEmpty() && QStringView(u"=+-@\t\r").contains(value.front()) &&
        !plainNumber.match(value).hasMatch())
        value.prepend(u'\'');
    return value.toUtf8();
}

QByteArray date(const rtl::DateTime& value) {
    const QDate day = value.date();
    QByteArray text = QByteArray::number(day.year()).rightJustified(4, '0') + '-' +
                      QByteArray::number(day.month()).rightJustified(2, '0') + '-' +
                      QByteArray::number(day.day()).rightJustified(2, '0');
    // Midnight is written as a date alone, so a time of 00:00:00 does not appear in the output.
    if (value.secondOfDay() != 0)
        text += ' ' + value.time().toString(QStringLiteral("HH:mm:ss")).toLatin1();
    return text;
}

} // namespace

CsvWriter::CsvWriter(QIODevice& device, QString description)
    : device_(device), description_(std::move(description)) {
    // The extra room lets the row that crosses the flush limit fit, as a rule, without a
    // reallocation.
    buffer_.reserve(flushSize + 4096);
}

CsvWriter::~CsvWriter() {
    try {
        flush();
    } catch (...) {
        // The destructor cannot report; finish() does.
    }
}

QByteArray CsvWriter::field(const rtl::Variant& value, int minPlaces, bool raw) {
    using rtl::VarType;
    const auto byRef = static_cast<std::uint16_t>(VarType::ByRef);
    // The by-reference flag is masked out, so a referenced value is formatted like a plain one of
    // its type.
    switch (static_cast<VarType>(value.typeCode() & ~byRef)) {
    case VarType::Empty:
    case VarType::Null:
        return {};
    case VarType::SmallInt:
    case VarType::Integer:
    case VarType::ShortInt:
    case VarType::Byte:
    case VarType::Word:
    case VarType::LongWord:
    case VarType::Int64:
        return QByteArray::number(static_cast<qlonglong>(value.toInt64()));
    case VarType::UInt64:
        // Goes through text because the upper half of the unsigned range does not fit in a signed
        // 64-bit integer.
        return value.toString().toLatin1();
    case VarType::Single:
    case VarType::Double:
    case VarType::Currency:
        return number(value.toDouble(), minPlaces);
    case VarType::Date:
        return date(value.toDateTime());
    case VarType::Boolean:
        return value.toBool() ? QByteArrayLiteral("true") : QByteArrayLiteral("false");
    default:
        return quoted(textField(value.toString(), raw));
    }
}

void CsvWriter::writeHeader(const QStringList& names) {
    for (qsizetype i = 0; i < names.size(); ++i) {
        if (i > 0)
            buffer_ += ',';
        buffer_ += quoted(names[i].toUtf8());
    }
    endLine();
}

void CsvWriter::writeRow(const std::vector<rtl::Variant>& values) {
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (i > 0)
            buffer_ += ',';
        // places_ may be shorter than the row; columns beyond it get no padding.
        buffer_ += field(values[i], i < places_.size() ? places_[i] : 0, rawTexts_);
    }
    endLine();
}

void CsvWriter::endLine() {
    buffer_ += "\r\n";
    // Checked only at line ends, so a block handed to the device always ends with a complete line.
    if (buffer_.size() >= flushSize)
        flush();
}

void CsvWriter::flush() {
    if (buffer_.isEmpty())
        return;
    // A device that takes less than it was given lost the rest: as much a failure as an error.
    const qint64 written = device_.write(buffer_);
    // write() returns -1 on an error, which fails this comparison just as a short count does.
    const bool whole = written == buffer_.size();
    // Cleared before the throw, so a later flush, such as the destructor's, does not send the same
    // rows again.
    buffer_.clear();
    if (!whole)
        throw cannotWrite(description_, device_.errorString());
}

void CsvWriter::finish() {
    flush();
    // A file device keeps its own buffer: its write errors show only when that is flushed.
    if (auto* file = qobject_cast<QFileDevice*>(&device_); file && !file->flush())
        throw cannotWrite(description_, file->errorString());
}

} // namespace korva::output
