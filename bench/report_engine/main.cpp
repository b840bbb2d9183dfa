// Benchmark of the report engine: 100k grouped rows to PDF, against drawing straight to PDF.
#include "platform/report/devices.h"
#include "platform/report/memory_dataset.h"
#include "platform/report/report.h"
#include "platform/rtl/formatting.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <map>
#include <sys/resource.h>

using namespace korva;
using namespace korva::report;

namespace {

// The system keeps this figure as a high-water mark that never falls, so a later reading includes
// whatever an earlier step used. Linux gives it in kilobytes.
long peakKb() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

/// Stock-movement-like rows: a warehouse every 20 000 rows, a material every 50.
std::unique_ptr<MemoryDataset> makeRows(int count) {
    // The values given to addRow below must follow the order of these columns.
    auto data = std::make_unique<MemoryDataset>(QStringList{"WAREHOUSE", "MATERIAL", "NAME", "DATE",
                                                            "OP", "KIND", "DOCUMENT", "ORIGIN",
                                                            "QTY", "BALANCE", "UNIT", "TOTAL"});
    double balance = 0;
    // Each value depends on the row number alone, apart from the running balance, so two calls
    // with the same count give the same data.
    for (int i = 0; i < count; ++i) {
        const int material = i / 50;
        // The balance starts again at 100 with each material. Row 0 takes out 1.25 and leaves
        // 98.75, row 1 adds 2.25 for 101.00, and row 2 adds 3.25 for 104.25.
        if (i % 50 == 0)
            balance = 100;
        // Quantities run from 1.25 to 7.25 in steps of 1, and repeat after seven rows.
        const double qty = (i % 7) + 1.25;
        const bool entry = i % 3 != 0;
        balance += entry ? qty : -qty;
        // Unit values run from 3.5 to 5.0 in steps of 0.125, which a double holds exactly.
        const double unit = 3.5 + (i % 13) * 0.125;
        // 100 000 rows make 5 warehouses and 2000 materials. As 20 000 is a multiple of 50, a new
        // warehouse also starts a new material. Days stop at 28, so each date exists in its month:
        // row 29 falls on 2 February.
        data->addRow(
            {rtl::Variant::fromInteger(1 + i / 20000), rtl::Variant::fromInteger(material),
             rtl::Variant::fromUString(QStringLiteral("MATERIAL %1").arg(material)),
             rtl::Variant::fromDate(rtl::DateTime::fromDate(2024, 1 + (i / 28) % 12, 1 + i % 28)),
             rtl::Variant::fromUString(entry ? "E" : "S"),
             rtl::Variant::fromUString(entry ? "NFE" : "REQ"),
             rtl::Variant::fromInteger(100000 + i),
             rtl::Variant::fromUString(QStringLiteral("FORNECEDOR %1 LTDA").arg(i % 97)),
             rtl::Variant::fromDouble(qty), rtl::Variant::fromDouble(balance),
             rtl::Variant::fromDouble(unit), rtl::Variant::fromDouble(qty * unit)});
    }
    return data;
}

// Shades every second detail row. The three callbacks share one counter that switches between 1
// and 2, and they keep it alive through the shared pointer. The report is held by reference, so it
// must stay in place while the callbacks can run.
void installShading(Report& report) {
    auto x = std::make_shared<int>(1);
    // Without this reset, a second generation could begin with the shade the first one ended on.
    report.setBeforeGenerate([x] { *x = 1; });
    // Visibility is set before the band prints and the counter moves on after it, so the first row
    // is plain and the second shaded.
    report.setBeforePrint("detail", [&report, x] { report.component("shade").visible = *x == 2; });
    report.setAfterPrint("detail", [x] { *x = *x == 1 ? 2 : 1; });
}

/// The same items drawn straight onto a PDF, band by band, with no page cache.
int drawStraight(const Layout& layout, Dataset& data, const QString& path) {
    QPdfWriter writer(path);
    writer.setResolution(720);
    // The writer gets no margins of its own, because the margins of the layout are added to the
    // coordinates below.
    writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, {}));
    QPainter painter(&writer);
    // Layout measures are in millimetres and the painter works in dots: at 720 dots per inch, 10
    // mm become about 283.5 dots.
    const double dpm = 720 / 25.4;
    std::map<QString, QFont> fonts;
    // Builds each font once per family, size, bold and italic. References into a std::map stay
    // valid when more fonts are added, so returning one is fine.
    auto fontFor = [&](const FontSpec& f) -> const QFont& {
        const QString key =
            QStringLiteral("%1/%2/%3/%4").arg(f.family).arg(f.size).arg(f.bold).arg(f.italic);
        auto it = fonts.find(key);
        if (it == fonts.end()) {
            QFont font(f.family);
            font.setPointSizeF(f.size);
            font.setBold(f.bold);
            font.setItalic(f.italic);
            it = fonts.emplace(key, font).first;
        }
        return it->second;
    };
    // Returns a pointer into the bands of the layout, or ends the program when there is no match,
    // so the callers need no null check. Without a group number it looks for a band whose group is
    // -1.
    auto find = [&](BandKind kind, int group = -1) -> const Band* {
        for (const Band& b : layout.bands)
            if (b.kind == kind && b.group == group)
                return &b;
        std::fprintf(stderr, "the benchmark layout lacks a band\n");
        std::exit(1);
    };
    const Band* header = find(BandKind::PageHeader);
    const Band* footer = find(BandKind::PageFooter);
    const Band* detail = find(BandKind::Detail);
    const Band* summary = find(BandKind::Summary);
    const double left = layout.page.marginLeft;
    // This is where the page footer starts, and the other bands must end at or above it. A page of
    // 297 mm with a margin of 10 and a footer of 8 gives 279.
    const double bottom = layout.page.height - layout.page.marginBottom - footer->height;
    int page = 1;
    double y = 0;
    int shade = 1;
    // Draws one band at y from the current row of data, then moves y down by its height. It does
    // not check for room, so callers that may overflow call newPageIfNeeded first.
    auto draw = [&](const Band& band) {
        for (const Component& c : band.components) {
            // A component with no height gets 3.5 mm, so that its box is not empty.
            const QRectF box((left + c.left) * dpm, (y + c.top) * dpm, c.width * dpm,
                             (c.height > 0 ? c.height : 3.5) * dpm);
            switch (c.kind) {
            case ComponentKind::Label:
            case ComponentKind::DataText:
            case ComponentKind::SystemVariable: {
                QString text = c.caption;
                if (c.kind == ComponentKind::SystemVariable)
                    text = QStringLiteral("Página %1").arg(page);
                if (c.kind == ComponentKind::DataText) {
                    const rtl::Variant v = data.field(c.field);
                    // Without a format the value prints as it is. With one, a date goes through
                    // the date formatter and anything else is read as a number.
                    text = c.displayFormat.isEmpty() ? v.toString()
                           : v.type() == rtl::VarType::Date
                               ? rtl::formatDateTime(c.displayFormat, v.toDateTime())
                               : rtl::formatFloat(c.displayFormat, v.toDouble());
                }
                painter.setFont(fontFor(c.font));
                painter.setPen(c.color);
                const int align = c.alignment == Alignment::Right ? Qt::AlignRight : Qt::AlignLeft;
                painter.drawText(box, align | Qt::AlignTop | Qt::TextDontClip, text);
                break;
            }
            case ComponentKind::Line:
                // A point is 1/72 inch, which is 10 dots at this resolution, so a weight of 0.5
                // gives a pen of 5 dots.
                painter.setPen(QPen(c.color, c.weight * 10));
                painter.drawLine(box.topLeft(), QPointF(box.right(), box.top()));
                break;
            case ComponentKind::Shape:
                // The shape named "shade" follows the local counter, which stands in for the
                // callbacks of installShading. Other shapes follow their own flag.
                if (c.name == QLatin1String("shade") ? shade == 2 : c.visible)
                    painter.fillRect(box, c.fillColor);
                break;
            default:
                break;
            }
        }
        y += band.height;
    };
    // A band that ends exactly at the limit still fits. Otherwise the page is closed with its
    // footer, and y ends up below the header of the next page.
    auto newPageIfNeeded = [&](const Band& band) {
        if (y + band.height <= bottom)
            return;
        y = bottom;
        draw(*footer);
        writer.newPage();
        ++page;
        y = layout.page.marginTop;
        draw(*header);
    };
    y = layout.page.marginTop;
    draw(*header);
    // Holds the break value each group had when its header was last drawn. Both the opening and
    // the closing of groups compare against it.
    std::vector<rtl::Variant> keys(layout.groups.size());
    // Rewinds the rows, as the caller uses the same dataset again for the engine.
    data.first();
    bool first = true;
    while (!data.eof()) {
        // Finds the outermost group that needs a new header, where the group count means none.
        // With two groups, a change of the outer value gives 0 and draws both headers, while a
        // change of the inner one alone gives 1. The first row opens them all.
        std::size_t open = first ? 0 : layout.groups.size();
        for (std::size_t g = 0; g < layout.groups.size() && !first; ++g)
            if (!(data.field(layout.groups[g].breakField) == keys[g])) {
                open = g;
                break;
            }
        for (std::size_t g = open; g < layout.groups.size(); ++g) {
            const Band* b = find(BandKind::GroupHeader, static_cast<int>(g));
            newPageIfNeeded(*b);
            draw(*b);
            keys[g] = data.field(layout.groups[g].breakField);
        }
        newPageIfNeeded(*detail);
        draw(*detail);
        shade = shade == 1 ? 2 : 1;
        // Moves on before the footers, because only the next row shows which groups have ended.
        // The keys still hold the values of the row just drawn.
        data.next();
        std::size_t close = layout.groups.size();
        if (data.eof())
            close = 0;
        else
            for (std::size_t g = 0; g < layout.groups.size(); ++g)
                if (!(data.field(layout.groups[g].breakField) == keys[g])) {
                    close = g;
                    break;
                }
        // Footer figures come from the next row here: a straight pass has no copy of the last
        // row, which is the work the engine does on top.
        for (std::size_t g = layout.groups.size(); g-- > close;) {
            // Footers go from the innermost group outwards. With two groups, a close of 0 visits 1
            // and then 0, and a close of 2 visits none.
            const Band* b = find(BandKind::GroupFooter, static_cast<int>(g));
            newPageIfNeeded(*b);
            // After the last row there is no row to read fields from, so the footer only takes up
            // its space.
            if (!data.eof())
                draw(*b);
            else
                y += b->height;
        }
        first = false;
    }
    newPageIfNeeded(*summary);
    draw(*summary);
    y = bottom;
    draw(*footer);
    // Ending the painter completes the PDF, whose size the caller reads later.
    painter.end();
    return page;
}

/// Milliseconds until the first page is in the cache; the median of five runs.
double firstPageMs(const Layout& layout, int rows) {
    // The rows are made once, outside the clock. Each run then gets a new report and its own copy
    // of the layout, so no pages carry over.
    auto data = makeRows(rows);
    std::vector<double> runs;
    for (int i = 0; i < 5; ++i) {
        Report report{Layout(layout)};
        installShading(report);
        report.setDataset(data.get());
        QElapsedTimer clock;
        clock.start();
        report.startGeneration();
        // Generation goes on in the smallest slices until a page exists. A true result also ends
        // the loop, so a report that yields no page cannot spin here.
        while (report.pages().pageCount() == 0 && !report.generateFor(0)) {
        }
        runs.push_back(static_cast<double>(clock.nsecsElapsed()) / 1e6);
    }
    std::sort(runs.begin(), runs.end());
    return runs[2];
}

} // namespace

int main(int argc, char** argv) {
    // Qt picks its platform plugin when the application object is built, so this must come first.
    // The offscreen plugin needs no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int rows = argc > 1 ? std::atoi(argv[1]) : 100000;
    const Layout layout = loadLayout(QStringLiteral(KORVA_BENCH_DIR "/stock.json"));
    // The directory and both PDFs vanish when main returns, so their sizes are read before that.
    QTemporaryDir dir;

    // Time to the first page, small and large data, before the big run fills the heap; a first
    // run loads the fonts.
    firstPageMs(layout, 100);
    const double first1k = firstPageMs(layout, 1000);
    const double firstLarge = firstPageMs(layout, rows);

    auto data = makeRows(rows);
    // This peak also includes the first-page runs above, not just the rows.
    const long rssData = peakKb();

    QElapsedTimer clock;
    clock.start();
    const int straightPages = drawStraight(layout, *data, dir.filePath("straight.pdf"));
    const double straightS = static_cast<double>(clock.nsecsElapsed()) / 1e9;

    Report report{Layout(layout)};
    installShading(report);
    report.setDataset(data.get());
    clock.restart();
    report.generate();
    const double generateS = static_cast<double>(clock.nsecsElapsed()) / 1e9;
    const long rssGenerated = peakKb();
    clock.restart();
    writePdf(report.pages(), dir.filePath("engine.pdf"));
    const double pdfS = static_cast<double>(clock.nsecsElapsed()) / 1e9;
    const long rssPeak = peakKb();

    const int pages = report.pages().pageCount();
    // The engine works in two steps, pages into the cache and then the cache to PDF, and their sum
    // is what the single straight pass is compared with.
    const double engineS = generateS + pdfS;
    std::printf("rows                         %d\n", rows);
    std::printf("pages                        %d (straight pass: %d)\n", pages, straightPages);
    std::printf("engine: generate             %.2f s\n", generateS);
    std::printf("engine: write PDF            %.2f s (%.1f MB)\n", pdfS,
                QFileInfo(dir.filePath("engine.pdf")).size() / 1e6);
    std::printf("engine: total                %.2f s\n", engineS);
    std::printf("straight QPainter to PDF     %.2f s (%.1f MB)\n", straightS,
                QFileInfo(dir.filePath("straight.pdf")).size() / 1e6);
    // With 1.2 s to generate, 1.8 s to write and 2.0 s straight, this prints 1.50. The aims are
    // only printed: a missed one does not change the exit code.
    std::printf("ratio engine / straight      %.2f (aim <= 1.5)\n", engineS / straightS);
    std::printf("page cache                   %.1f MB, %.0f bytes per page\n",
                static_cast<double>(report.pages().bytesUsed()) / 1e6,
                static_cast<double>(report.pages().bytesUsed()) / pages);
    std::printf("peak RSS: with the rows      %.1f MB\n", static_cast<double>(rssData) / 1024);
    std::printf("peak RSS: after generation   %.1f MB\n", static_cast<double>(rssGenerated) / 1024);
    std::printf("peak RSS: after PDF          %.1f MB\n", static_cast<double>(rssPeak) / 1024);
    std::printf("first page: 1000 rows        %.2f ms\n", first1k);
    std::printf("first page: %d rows        %.2f ms\n", rows, firstLarge);
    std::printf("first page ratio large/1k    %.2f (aim <= 2)\n", firstLarge / first1k);
    return 0;
}
