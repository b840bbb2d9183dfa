// Every writer on a disk that fills up: a file is reported written only when it is whole, and a
// write that does not fit fails, keeps the previous file and leaves nothing beside it.
#include "platform/output/csv_writer.h"
#include "platform/output/output_file.h"
#include "platform/output/xlsx_writer.h"
#include "platform/report/devices.h"
#include "platform/report/page_cache.h"
#include "platform/rtl/errors.h"
#include "suitedb/engine/server_session.h"
#include "suitedb/objects/suite_database.h"
#include "tests/support/qt_test_main.h"
#include "tests/support/small_disk.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>
#include <sys/statvfs.h>

namespace korva::output::test {
namespace {

using rtl::Variant;

// Letters no compressor shrinks much: the sizes asked for are about the sizes written.
QString noise(qsizetype length, quint32 seed) {
    QRandomGenerator random(seed);
    QString text(length, u' ');
    for (QChar& c : text)
        c = QChar(u'a' + random.bounded(26));
    return text;
}

QImage noiseImage(int side) {
    QImage image(side, side, QImage::Format_RGB32);
    QRandomGenerator random(side);
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x)
            image.setPixel(x, y, random.generate() | 0xff000000u);
    return image;
}

// One page of 100 x 100 mm holding a noise picture of `side` pixels; a page of text each for
// the rest, `pages` in all, kept in memory up to `budget` bytes.
void fillPages(report::PageCache& cache, int side, int pages, std::size_t budget) {
    report::PageSettings settings;
    settings.width = settings.height = 100;
    cache.clear(settings);
    cache.setMemoryBudget(budget);
    for (int n = 1; n <= pages; ++n) {
        report::Page page;
        page.number = n;
        report::PageItem item;
        item.w = item.h = 100;
        if (n == 1) {
            item.kind = report::ItemKind::Image;
            item.font = cache.pictureIndex(noiseImage(side));
            item.imageMode = report::ImageStretch;
        } else {
            page.texts = noise(side * 8, static_cast<quint32>(n));
            item.kind = report::ItemKind::Text;
            item.font = cache.fontIndex(report::FontSpec{});
            item.textLength = static_cast<std::uint16_t>(page.texts.size());
        }
        page.items.push_back(item);
        cache.addPage(std::move(page));
    }
}

// A writer of ours: writes about `size` bytes to `target` and puts it in place, or throws.
struct Writer {
    const char* name;
    const char* file;
    std::function<void(const QString& target, qsizetype size)> write;
    // false: a spill file or a database, which never replace a previous file; what they need
    // on the disk is an estimate, and a database's size is its own whatever was asked.
    bool replaces = true;
};

const std::vector<Writer>& writers() {
    static const std::vector<Writer> all = {
        {"CSV", "relatorio.csv",
         [](const QString& target, qsizetype size) {
             OutputFile out(target);
             CsvWriter csv(out.device(), out.targetPath());
             csv.writeHeader({QStringLiteral("NOME")});
             for (qsizetype at = 0; at < size; at += 100)
                 csv.writeRow({Variant::fromUString(noise(98, static_cast<quint32>(at)))});
             csv.finish();
             out.commit();
         }},
        {"balances CSV", "saldos.csv",
         [](const QString& target, qsizetype size) {
             OutputFile out(target);
             CsvWriter csv(out.device(), out.targetPath());
             csv.setColumnPlaces({0, 4, 2});
             for (qsizetype row = 0; row < size / 30; ++row)
                 csv.writeRow({Variant::fromInteger(static_cast<int>(row)),
                               Variant::fromDouble(static_cast<double>(row) * 1.2345),
                               Variant::fromDouble(static_cast<double>(row) * 987.65)});
             csv.finish();
             out.commit();
         }},
        {"XLSX", "relatorio.xlsx",
         [](const QString& target, qsizetype size) {
             OutputFile out(target);
             XlsxWorkbook book(out);
             XlsxSheet& sheet =
                 book.addSheet(QStringLiteral("Saldos"), {{QStringLiteral("A"), {}}});
             for (qsizetype at = 0; at < size; at += 80)
                 sheet.writeRow({Variant::fromUString(noise(120, static_cast<quint32>(at)))});
             book.close();
             out.commit();
         }},
        {"PDF", "relatorio.pdf",
         [](const QString& target, qsizetype size) {
             report::PageCache pages;
             fillPages(pages, std::max(8, static_cast<int>(std::sqrt(size / 3.0))), 2, 1 << 30);
             OutputFile out(target);
             report::writePdf(pages, out);
             out.commit();
         }},
        {"PNG", "relatorio.png",
         [](const QString& target, qsizetype size) {
             report::PageCache pages;
             const int side = std::max(8, static_cast<int>(std::sqrt(size / 3.0)));
             fillPages(pages, side, 1, 1 << 30);
             OutputFile out(target);
             report::writePng(pages, 0, out, side * 25.4 / 100);
             out.commit();
         }},
        // The report's pages beyond its memory budget go to an unnamed file in the temporary
        // folder (here the small disk): a page that does not fit fails the generation.
        {"page spill file", "spill",
         [](const QString& target, qsizetype size) {
             const QByteArray saved = qgetenv("TMPDIR");
             qputenv("TMPDIR", QFile::encodeName(QFileInfo(target).absolutePath()));
             report::PageCache pages;
             try {
                 fillPages(pages, 64, static_cast<int>(size / 1024) + 2, 0);
             } catch (...) {
                 qputenv("TMPDIR", saved);
                 throw;
             }
             qputenv("TMPDIR", saved);
             for (int n = 2; n <= pages.pageCount(); ++n)
                 ASSERT_EQ(pages.texts(n - 1).value(0), noise(64 * 8, static_cast<quint32>(n)));
             QFile mark(target); // what the table looks for: the run got to its end
             ASSERT_TRUE(mark.open(QIODevice::WriteOnly));
         },
         false},
        {"suite database", "suite.db",
         [](const QString& target, qsizetype) {
             suitedb::registerSuiteObjects();
             suitedb::createEmptySuiteDatabase(target, suitedb::ServerCatalog::instance());
             const auto session = suitedb::ServerSession::openAsOwner(target);
             ASSERT_EQ(session->executeNative(QStringLiteral("SELECT COUNT(*) FROM DUAL"))
                           .rows.at(0)
                           .at(0)
                           .toInt64(),
                       1);
         },
         false},
    };
    return all;
}

qint64 freeBytes(const QString& folder) {
    struct statvfs space {};
    return ::statvfs(QFile::encodeName(folder).constData(), &space) == 0
               ? static_cast<qint64>(space.f_bavail) * static_cast<qint64>(space.f_frsize)
               : -1;
}

QStringList entries(const QString& folder) {
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

// Empties the disk but for the previous file and a filler that leaves `room` bytes free (all
// of it when negative).
void leaveRoom(const QString& disk, qint64 room, const Writer& writer) {
    for (const QString& name : entries(disk))
        QFile::remove(disk + u'/' + name);
    if (writer.replaces) {
        QFile previous(disk + u'/' + QLatin1String(writer.file));
        ASSERT_TRUE(previous.open(QIODevice::WriteOnly));
        previous.write("the previous good file");
    }
    QFile filler(disk + QStringLiteral("/filler"));
    ASSERT_TRUE(filler.open(QIODevice::WriteOnly));
    const qint64 size = room < 0 ? 0 : (freeBytes(disk) - room) / 4096 * 4096;
    if (size > 0) {
        ASSERT_EQ(filler.write(QByteArray(size, 'x')), size);
    }
}

// Below and above each buffer on the way: QFile's 16 KiB (the libraries write through it), the
// CSV writer's 64 KiB, a few pages of the spill file.
const qsizetype sizes[] = {2 * 1024, 20 * 1024, 100 * 1024, 300 * 1024};

TEST(FullDisk, EveryWriterFailsWhereItDoesNotFitAndKeepsThePreviousFile) {
    QTemporaryDir scratch;
    const QString disk = scratch.filePath(QStringLiteral("disk"));
    const QString roomy = scratch.filePath(QStringLiteral("roomy"));
    QDir().mkpath(disk);
    QDir().mkpath(roomy);
    const korva::test::SmallDisk small(disk, "8m");
    if (!small.mounted())
        GTEST_SKIP() << "no disk of the test's own: " << small.reason().constData();
    for (const Writer& writer : writers()) {
        for (const qsizetype size : sizes) {
            SCOPED_TRACE(std::string(writer.name) + ", about " + std::to_string(size) + " bytes");
            if (QLatin1String(writer.file) == "suite.db" && size != sizes[0])
                continue; // an empty suite has its one size
            // The size it has where it fits, then rooms around it.
            const QString measured = roomy + u'/' + QLatin1String(writer.file);
            QFile::remove(measured);
            writer.write(measured, size);
            const qint64 whole = QFileInfo(measured).size();
            // The spill file holds every page but the newest: its items and its UTF-16 text.
            const qint64 used =
                whole > 0 ? whole
                          : (size / 1024 + 1) * static_cast<qint64>(64 * 8 * sizeof(QChar) +
                                                                    sizeof(report::PageItem));
            ASSERT_TRUE(whole > 0 || !writer.replaces);
            // In the file system's pages: none free, half of what it takes, the most pages that
            // are still short of it (only where the need is measured; a file that carries the
            // time it was made may differ by a few bytes), and plenty.
            const qint64 pages = (used + 4095) / 4096;
            const qint64 shortPages = (whole - 65) / 4096;
            struct Room {
                const char* what;
                qint64 pages;
                bool fits;
            };
            std::vector<Room> rooms = {{"none", 0, false}};
            if (pages / 2 > 0)
                rooms.push_back({"half", pages / 2, false});
            if (whole > 0 && shortPages > pages / 2)
                rooms.push_back({"just short", shortPages, false});
            rooms.push_back({"the whole disk", -1, true}); // a database's log needs more
            for (const Room& room : rooms) {
                SCOPED_TRACE(room.what);
                leaveRoom(disk, room.pages * 4096, writer);
                const QString target = disk + u'/' + QLatin1String(writer.file);
                bool written = false;
                try {
                    writer.write(target, size);
                    written = true;
                } catch (const rtl::Error& e) {
                    EXPECT_FALSE(room.fits) << qPrintable(e.message());
                    EXPECT_TRUE(e.message().contains(QStringLiteral("No space left on device")) ||
                                e.message().contains(QStringLiteral("disk is full")))
                        << qPrintable(e.message());
                }
                EXPECT_EQ(written, room.fits);
                QStringList expected = {QStringLiteral("filler")};
                if (writer.replaces || written)
                    expected << QLatin1String(writer.file);
                expected.sort();
                EXPECT_EQ(entries(disk).join(u' '), expected.join(u' '))
                    << "nothing left beside the file";
                if (writer.replaces && room.fits) {
                    // A workbook or PDF carries the time it was made: a byte more or less.
                    EXPECT_NEAR(QFileInfo(target).size(), whole, 64);
                } else if (writer.replaces) {
                    QFile previous(target);
                    ASSERT_TRUE(previous.open(QIODevice::ReadOnly));
                    EXPECT_EQ(previous.readAll(), "the previous good file");
                }
            }
        }
    }
}

} // namespace
} // namespace korva::output::test

int main(int argc, char** argv) {
    return korva::test::runQtTests(argc, argv);
}
