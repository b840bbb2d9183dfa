// CSV output: RFC 4180 quoting, values free of regional settings, read back by Python's csv.
#include "platform/output/csv_writer.h"
#include "platform/output/output_error.h"
#include "platform/rtl/format_settings.h"
#include "python_reader.h"

#include <QBuffer>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace korva::output::test {
namespace {

using rtl::DateTime;
using rtl::Variant;

// Every value is written under both separator settings and has to give the same bytes each time.
// Null and empty values both become an empty field, so the file does not tell them apart.
TEST(CsvField, ValuesAreWrittenTheSameInEveryLocale) {
    struct Case {
        const char* what;
        Variant value;
        const char* expected;
    };
    // A text is quoted when it holds a comma, a quote or a line break, and each quote inside is
    // doubled: the one in Tubo 3" PVC becomes two, with one more at either end. Blanks alone do
    // not call for quotes.
    const Case cases[] = {
        {"null", Variant::null(), ""},
        {"empty", Variant(), ""},
        {"integer", Variant::fromInteger(-42), "-42"},
        {"whole double", Variant::fromDouble(1913), "1913"},
        {"decimal point, no grouping", Variant::fromDouble(1234567.891), "1234567.891"},
        {"shortest round trip", Variant::fromDouble(0.3), "0.3"},
        {"negative", Variant::fromDouble(-0.145), "-0.145"},
        {"negative zero", Variant::fromDouble(-0.0), "0"},
        {"large, no exponent", Variant::fromDouble(1e21), "1000000000000000000000"},
        {"small, no exponent", Variant::fromDouble(1.5e-7), "0.00000015"},
        {"date", Variant::fromDate(DateTime::fromDate(2024, 3, 5)), "2024-03-05"},
        {"date and time", Variant::fromDate(DateTime::fromParts(2024, 12, 31, 23, 5, 9)),
         "2024-12-31 23:05:09"},
        {"boolean", Variant::fromBoolean(true), "true"},
        {"plain text", Variant::fromUString(QStringLiteral("Almoxarifado Central")),
         "Almoxarifado Central"},
        {"accents in UTF-8", Variant::fromUString(QStringLiteral("Movimentação")),
         "Movimenta\xc3\xa7\xc3\xa3o"},
        {"comma quoted", Variant::fromUString(QStringLiteral("Silva, Filhos")),
         "\"Silva, Filhos\""},
        {"quote doubled", Variant::fromUString(QStringLiteral("Tubo 3\" PVC")),
         "\"Tubo 3\"\" PVC\""},
        {"line break quoted", Variant::fromUString(QStringLiteral("a\nb")), "\"a\nb\""},
        {"carriage return quoted", Variant::fromUString(QStringLiteral("a\rb")), "\"a\rb\""},
        {"blanks kept", Variant::fromUString(QStringLiteral(" x ")), " x "},
    };
    // A reference to settings that outlive this test, hence the copy on the next line. The checks
    // below are EXPECTs, which do not leave the function, so a mismatch still reaches the line
    // that puts the copy back.
    rtl::FormatSettings& settings = rtl::formatSettings();
    const rtl::FormatSettings saved = settings;
    for (const QChar decimal : {QLatin1Char(','), QLatin1Char('.')}) {
        settings.decimalSeparator = decimal;
        // The thousand separator takes the other character, so the two never coincide.
        settings.thousandSeparator =
            decimal == QLatin1Char(',') ? QLatin1Char('.') : QLatin1Char(',');
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            EXPECT_EQ(CsvWriter::field(c.value), QByteArray(c.expected));
        }
    }
    settings = saved;
}

// A text from the data that a spreadsheet would run is defused; programs may ask for it raw.
TEST(CsvField, TextsASpreadsheetWouldRunAreDefused) {
    struct Case {
        const char* text;
        const char* defused;
        const char* raw;
    };
    // An apostrophe goes before a text that starts with =, +, -, @, a tab or a carriage return,
    // unless the whole text reads as a number: "-5 kg" gets one, "-12.5" does not. It is added
    // inside the quotes, as "\rx" shows. A sign further on, as in "Tubo = 3", changes nothing.
    const Case cases[] = {
        {"=HYPERLINK(\"http://x\";\"y\")", "\"'=HYPERLINK(\"\"http://x\"\";\"\"y\"\")\"",
         "\"=HYPERLINK(\"\"http://x\"\";\"\"y\"\")\""},
        {"+1+1", "'+1+1", "+1+1"},
        {"-5 kg", "'-5 kg", "-5 kg"},
        {"@SUM(A1)", "'@SUM(A1)", "@SUM(A1)"},
        {"\tx", "'\tx", "\tx"},
        {"\rx", "\"'\rx\"", "\"\rx\""},
        {"-12.5", "-12.5", "-12.5"},
        {"+3", "+3", "+3"},
        {"1e5", "1e5", "1e5"},
        {"Tubo = 3", "Tubo = 3", "Tubo = 3"},
    };
    for (const Case& c : cases) {
        const Variant value = Variant::fromUString(QString::fromUtf8(c.text));
        EXPECT_EQ(CsvWriter::field(value), QByteArray(c.defused)) << c.text;
        // The 0 is the default number of places, given only to reach the third argument. Raw
        // leaves out the apostrophe, but the CSV quoting still applies.
        EXPECT_EQ(CsvWriter::field(value, 0, true), QByteArray(c.raw)) << c.text;
    }
    // The length 3 is needed: without it fromUtf16 would stop at the NUL and the test would see
    // only "a".
    EXPECT_EQ(CsvWriter::field(Variant::fromUString(QString::fromUtf16(u"a\0b", 3))),
              QByteArray("ab"))
        << "NUL characters are dropped";
}

// The places are a minimum, never a rounding: 12.5 with 4 is padded to 12.5000, while 414.394 with
// 2 keeps its third decimal.
TEST(CsvField, NumbersOfAColumnWithPlacesHaveAtLeastThem) {
    struct Case {
        double value;
        int places;
        const char* expected;
    };
    const Case cases[] = {
        {3569.7, 2, "3569.70"}, {38.23, 2, "38.23"},     {12.5, 4, "12.5000"},
        {-0.001, 2, "-0.001"},  {1913, 2, "1913.00"},    {414.394, 2, "414.394"},
        {-0.0, 2, "0.00"},      {118.665, 0, "118.665"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CsvWriter::field(Variant::fromDouble(c.value), c.places), QByteArray(c.expected))
            << c.value << " with " << c.places;
    EXPECT_EQ(CsvWriter::field(Variant::fromInteger(7), 2), QByteArray("7")) << "codes stay whole";

    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    CsvWriter csv(buffer, QStringLiteral("saldos"));
    // Places go by column position. The same 0.5 is written three times: the second column pads it
    // to 0.50, and the third, beyond the list, is written as if it had 0 places.
    csv.setColumnPlaces({0, 2});
    csv.writeRow({Variant::fromDouble(0.5), Variant::fromDouble(0.5), Variant::fromDouble(0.5)});
    // Rows may still wait in the writer's own buffer, so finish() has to come before the data is
    // looked at.
    csv.finish();
    EXPECT_EQ(buffer.data(), QByteArray("0.5,0.50,0.5\r\n"));
}

TEST(CsvWriterTest, LinesEndInCrLfAndTheFileParsesWithPythonCsv) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("movimentacao.csv"));
    {
        // The inner block closes this file before it is opened again for reading.
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        CsvWriter csv(file, path);
        csv.writeHeader({QStringLiteral("CODIGO_MATERIAL"), QStringLiteral("NOME"),
                         QStringLiteral("DATA_SALDO"), QStringLiteral("QUANTIDADE")});
        // One value holds a quote, a comma and a line break together, the case where a reader
        // would split the record if the quoting were wrong.
        csv.writeRow(
            {Variant::fromDouble(7), Variant::fromUString(QStringLiteral("Tubo 3\", PVC\nazul")),
             Variant::fromDate(DateTime::fromDate(2024, 1, 31)), Variant::fromDouble(-2.5)});
        csv.writeRow(
            {Variant::fromDouble(8), Variant::null(), Variant::null(), Variant::fromDouble(0)});
        csv.finish();
    }
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    EXPECT_TRUE(bytes.startsWith("CODIGO_MATERIAL,NOME,DATA_SALDO,QUANTIDADE\r\n")) << "no BOM";
    EXPECT_TRUE(bytes.endsWith("8,,,0\r\n"));

    // The byte checks above have already run, so without Python only the reading back is skipped.
    if (!havePython())
        GTEST_SKIP() << "python3 is not installed";
    QString error;
    const QJsonDocument read = readBack(QStringLiteral("csv"), path, &error);
    ASSERT_TRUE(error.isEmpty()) << qPrintable(error);
    const QJsonArray rows = read.object().value(QStringLiteral("rows")).toArray();
    // The header and two records: the line break inside the quotes has not made a fourth.
    ASSERT_EQ(rows.size(), 3);
    // CSV carries no types, so numbers and dates come back as text.
    EXPECT_EQ(rows[1].toArray().toVariantList(),
              (QVariantList{"7", QStringLiteral("Tubo 3\", PVC\nazul"), "2024-01-31", "-2.5"}));
    EXPECT_EQ(rows[2].toArray().toVariantList(), (QVariantList{"8", "", "", "0"}));
}

// A device that takes part of what it is given, as a file on a full disk does.
class ShortDevice : public QIODevice {
public:
    explicit ShortDevice(qint64 room) : room_(room) { open(WriteOnly | Unbuffered); }

protected:
    qint64 readData(char*, qint64) override { return -1; }
    // Once the room is used up this returns 0 and not -1, so a caller that looks only for negative
    // results would miss the failure. With room for 16384, a write of 40000 takes 16384 and the
    // next takes nothing.
    qint64 writeData(const char*, qint64 size) override {
        const qint64 taken = std::min(size, room_);
        room_ -= taken;
        return taken;
    }

private:
    // Bytes the device will still accept; it only goes down.
    qint64 room_;
};

TEST(CsvWriterTest, ADeviceThatRefusesWritesIsReported) {
    QBuffer closed; // never opened: every write fails
    ShortDevice small(16384);
    ShortDevice full(0);
    struct Case {
        const char* what;
        QIODevice* device;
        int rows; // of 100 bytes
    };
    // A row is 98 letters plus CRLF. 400 rows make 40,000 bytes, which fit in the writer's 64 KiB
    // buffer, so the refusal may first show in finish(); 1000 rows make 100,000 and go past it.
    // Each device serves one case, as its room is not given back.
    const Case cases[] = {
        {"every write fails", &closed, 1},
        {"part taken, below the buffer", &small, 400},
        {"part taken, beyond the buffer", &full, 1000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CsvWriter csv(*c.device, QStringLiteral("saldos.csv"));
        try {
            for (int row = 0; row < c.rows; ++row)
                csv.writeRow({Variant::fromUString(QString(98, u'x'))});
            csv.finish();
            // Reached only if nothing was thrown. ADD_FAILURE records this and lets the remaining
            // cases run.
            ADD_FAILURE() << "a failed write was reported as success";
        } catch (const OutputError& e) {
            // The device has no name to give, so the message must carry the one passed to the
            // writer.
            EXPECT_TRUE(e.message().contains(QStringLiteral("saldos.csv")));
        }
    }
}

} // namespace
} // namespace korva::output::test
