// Writing tables as CSV files that spreadsheets and CSV parsers read alike.
#pragma once

#include "platform/rtl/variant.h"

#include <QByteArray>
#include <QStringList>
#include <vector>

class QIODevice;

namespace korva::output {

/// Writes RFC 4180 CSV to a device: UTF-8 without a byte-order mark, comma separators, CRLF
/// line ends, a field quoted (its quotes doubled) exactly when it holds a comma, a quote, a CR
/// or an LF. Values are written independently of the user's regional settings: numbers with
/// "." as decimal point, no thousands separator and no exponent, in the fewest digits that
/// read back as the same double; whole numbers without a decimal point; dates as YYYY-MM-DD
/// (with " HH:MM:SS" only when the value has a time of day); Booleans as true/false; Null and
/// Empty as an empty field.
///
/// Output is buffered; finish() (or the destructor, which cannot report) flushes it. A write
/// error throws OutputError naming `description`.
class CsvWriter {
public:
    CsvWriter(QIODevice& device, QString description);
    ~CsvWriter();
    CsvWriter(const CsvWriter&) = delete;
    CsvWriter& operator=(const CsvWriter&) = delete;

    void writeHeader(const QStringList& names);
    void writeRow(const std::vector<rtl::Variant>& values);
    /// Flushes what is buffered; throws OutputError when the device refuses it.
    void finish();

    /// The CSV field for one value, quoted when needed (no separator, no line end).
    static QByteArray field(const rtl::Variant& value);

private:
    void endLine();
    void flush();

    QIODevice& device_;
    QString description_;
    QByteArray buffer_;
};

} // namespace korva::output
