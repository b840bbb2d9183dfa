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
/// the device refuses or takes only in part throws OutputError naming `description`. For a
/// file, write to an OutputFile's device(): its writes are checked to the last byte.
class CsvWriter {
public:
    CsvWriter(QIODevice& device, QString description);
    ~CsvWriter();
    CsvWriter(const CsvWriter&) = delete;
    CsvWriter& operator=(const CsvWriter&) = delete;

    void writeHeader(const QStringList& names);
    /// Numbers of column i are written with at least places[i] places, more when their
    /// decimal has more (a column beyond the list: none required): money reads "3569.70" and
    /// "414.394", never "3569.6999999999994".
    void setColumnPlaces(std::vector<int> places) { places_ = std::move(places); }
    /// Writes texts as they are, for programs that read the file (see field()).
    void setRawTexts(bool raw) { rawTexts_ = raw; }
    void writeRow(const std::vector<rtl::Variant>& values);
    /// Flushes what is buffered; throws OutputError when the device refuses it.
    void finish();

    /// The CSV field for one value, quoted when needed (no separator, no line end); a number
    /// with at least `minPlaces` places. A text loses its NUL characters and, unless `raw`, one
    /// that a spreadsheet would run as a formula (it begins with "=", "+", "-", "@", a tab or a
    /// carriage return, and is not a plain number) gets a leading apostrophe.
    static QByteArray field(const rtl::Variant& value, int minPlaces = 0, bool raw = false);

private:
    void endLine();
    void flush();

    QIODevice& device_;
    QString description_;
    QByteArray buffer_;
    std::vector<int> places_;
    bool rawTexts_ = false;
};

} // namespace korva::output
