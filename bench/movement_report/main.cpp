// Benchmark: the whole movement report (query, block queries, generation, PDF) on 100k
// movements for 2024 and on 1m for 2024 and 2023-2024, against the report statement alone plus
// drawing the same items straight with QPainter; the time from the Preview click to the first
// page; and the peak memory of printing and of the preview paged to its last page and back.
// Usage: bench_movement_report [DIR] [LABELS] (a comma-separated list of the cases: 100k, 1m,
// 1m2y, and small, a quick run on the small demo database; all but small by default).
#include "lookup/pesquisa_global.h"
#include "platform/data/database.h"
#include "platform/data/query.h"
#include "platform/report/report.h"
#include "platform/report/viewer.h"
#include "platform/ui/application.h"
#include "platform/ui/date_edit.h"
#include "platform/ui/scripted_message_service.h"
#include "platform/ui/speed_button.h"
#include "print/preview.h"
#include "report_movement/movement_statements.h"
#include "report_movement/relatorio_movimentacao.h"
#include "suitedb/demo/demo_database.h"
#include "suitedb/engine/embedded_driver.h"
#include "suitedb/engine/server_catalog.h"
#include "suitedb/objects/suite_database.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <map>
#include <sys/resource.h>

using namespace korva;

namespace {

// The process's peak resident memory since the last resetPeak() (Linux: VmHWM).
long peakMb() {
    // The line looks like "VmHWM:   204800 kB": the six characters of the label are cut, the
    // blanks trimmed, and the number before the unit divided by 1024, which gives 200.
    QFile status(QStringLiteral("/proc/self/status"));
    if (status.open(QIODevice::ReadOnly))
        for (const QByteArray& line : status.readAll().split('\n'))
            if (line.startsWith("VmHWM:"))
                return line.mid(6).trimmed().split(' ').front().toLong() / 1024;
    // Reached when /proc cannot be opened or has no such line; this figure is in kilobytes on
    // Linux too.
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024;
}

// Writing 5 here makes the kernel lower VmHWM to the memory in use now, not to zero, so a later
// peak still includes what the process already holds. If the file cannot be opened nothing is
// reset, and later figures carry the earlier peaks.
void resetPeak() {
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
}

double seconds(const QElapsedTimer& timer) {
    return static_cast<double>(timer.nsecsElapsed()) / 1e9;
}

/// Accepts every printer dialog and prints to `pdfPath`.
class PrintToFile : public ui::ScriptedMessageService {
public:
    // The base class runs first and its answer is dropped; the file name is set after it, so it
    // has the last word on where the output goes. The .pdf ending makes QPrinter write a PDF and
    // use no real printer.
    bool runPrintDialog(QPrinter& printer, bool allowPageRange,
                        const QStringList& fileTypes) override {
        ScriptedMessageService::runPrintDialog(printer, allowPageRange, fileTypes);
        printer.setOutputFileName(pdfPath);
        return true;
    }
    // Must be set before the print button is clicked, as it is read while that click is being
    // handled.
    QString pdfPath;
};

/// The floor: the report statement through the data layer (read forward, as the report reads
/// it), then the generated items drawn one by one on a PDF, with no report engine in between.
/// `statement` gets the first part, `firstRow` the statement's time to its first row.
double baseline(const report::PageCache& pages, const QString& pdf, const QDate& from, int& rows,
                double& statement, double& firstRow) {
    // Never restarted, so the three times are nested: first row, then all rows, then the finished
    // PDF. With 0.2, 3.0 and 5.0 s, the drawing alone took 2.0 s.
    QElapsedTimer timer;
    timer.start();
    data::Query query;
    query.setForwardOnly(true);
    query.setDatabaseName(QStringLiteral("Data_Base"));
    query.setSql(movementReportStatement().split(u'\n'));
    // These values must select the same rows as the window's own filters, or the ratio compares
    // different work. The benchmark sets only the dates on the window, so the others here have to
    // match what the form starts with.
    query.paramByName(QStringLiteral("FAMILIA")).setAsInteger(0);
    query.paramByName(QStringLiteral("ALMOXARIFADO")).setAsInteger(0);
    query.paramByName(QStringLiteral("MATERIAL")).setAsInteger(0);
    query.paramByName(QStringLiteral("OPERACAO")).setAsString(QStringLiteral("T"));
    query.paramByName(QStringLiteral("DATA_INICIAL")).setAsDateTime(rtl::DateTime::fromQDate(from));
    query.paramByName(QStringLiteral("DATA_FINAL"))
        .setAsDateTime(rtl::DateTime::fromDate(2024, 12, 31));
    query.paramByName(QStringLiteral("TODOS_GRUPOS")).setAsInteger(1);
    query.open();
    firstRow = seconds(timer);
    while (!query.eof())
        query.next();
    // Read only once the loop has reached the end, when every row of the forward-only query has
    // been fetched.
    rows = query.recordCount();
    statement = seconds(timer);

    QPdfWriter writer(pdf);
    writer.setResolution(1200);
    writer.setPageSize(QPageSize(QPageSize::A4));
    // With no margins the painter's origin is the corner of the sheet, from which the item
    // positions are measured.
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    QPainter painter(&writer);
    // Item positions are taken as millimetres: 1200 dots per inch is about 47.24 dots per
    // millimetre, so an item at 10 mm lands near dot 472. This 1200, the writer's resolution and
    // the one in the line width must change together.
    const double dpm = 1200 / 25.4;
    const auto box = [dpm](const report::PageItem& i) {
        return QRectF(double(i.x) * dpm, double(i.y) * dpm, double(i.w) * dpm, double(i.h) * dpm);
    };
    std::map<int, QFont> fonts; // made once per font, as any careful drawing code would
    // The painter keeps its font from item to item and page to page, so it is set only when the
    // index changes. For the indexes 3, 3, 5, 3 it is set three times, but only two QFont objects
    // are built.
    int current = -1;
    for (int p = 0; p < pages.pageCount(); ++p) {
        // The writer starts with its first page open; a call for page 0 too would leave a blank
        // sheet in front.
        if (p > 0)
            writer.newPage();
        const report::Page& page = pages.page(p);
        for (const report::PageItem& item : page.items) {
            switch (item.kind) {
            case report::ItemKind::Text: {
                if (item.font != current) {
                    current = item.font;
                    auto found = fonts.find(current);
                    if (found == fonts.end()) {
                        const report::FontSpec& spec = pages.font(item.font);
                        QFont font(spec.family);
                        font.setPointSizeF(spec.size);
                        font.setBold(spec.bold);
                        font.setItalic(spec.italic);
                        found = fonts.emplace(current, font).first;
                    }
                    painter.setFont(found->second);
                }
                painter.setPen(QColor::fromRgba(item.color));
                const int align = item.alignment == report::Alignment::Right    ? Qt::AlignRight
                                  : item.alignment == report::Alignment::Center ? Qt::AlignHCenter
                                                                                : Qt::AlignLeft;
                // TextDontClip lets text wider than its box run over the edge instead of being
                // cut.
                painter.drawText(box(item), align | Qt::AlignTop | Qt::TextDontClip,
                                 pages.text(page, item));
                break;
            }
            case report::ItemKind::Line:
                // The weight is in hundredths of a point and there are 72 points to the inch: 50
                // is 0.5 pt, or about 8.3 dots. Dividing by 100.0 keeps the fraction.
                painter.setPen(QPen(QColor::fromRgba(item.color), item.weight / 100.0 / 72 * 1200));
                // The line is the diagonal of its box, so a box of no height gives a horizontal
                // line and one of no width a vertical line.
                painter.drawLine(box(item).topLeft(), box(item).bottomRight());
                break;
            case report::ItemKind::Rect:
                painter.fillRect(box(item), QColor::fromRgba(item.fill));
                break;
            case report::ItemKind::Image:
                // For an image item the `font` field holds the index of the picture, not of a
                // font.
                painter.drawImage(box(item), pages.picture(item.font));
                break;
            }
        }
    }
    // Finishes the PDF before the clock is read, so the baseline also pays for completing its
    // file, as the report does.
    painter.end();
    return seconds(timer);
}

// Runs one case on a fresh application, connection and window. It prints the report and draws the
// baseline `repetitions` times, keeping the best times, then opens the preview once. A failure in
// a click is thrown on to main, which ends the whole run.
void benchmark(const QString& label, const QString& path, const QDate& from, int repetitions,
               const QDir& work) {
    ui::Application app;
    auto service = std::make_unique<PrintToFile>();
    PrintToFile& messages = *service;
    app.setMessageService(std::move(service));
    QString failure;
    // An error inside a button click ends up here and not at the caller of click(), so its text is
    // kept and tested after each click; without that test, a failed report would be timed as a
    // very fast one.
    app.setExceptionHandler(
        [&failure](const std::exception& e) { failure = QString::fromUtf8(e.what()); });
    data::Database database;
    database.setDatabaseName(QStringLiteral("Data_Base"));
    database.setParams({QStringLiteral("SERVER NAME=") + path, QStringLiteral("USER NAME=demo"),
                        QStringLiteral("PASSWORD=demo")});
    database.open();
    // The role comes first, as the package call on the same connection may need its rights. Its
    // password, and the login above, must match the options with which main creates the database.
    for (const char* sql : {"SET ROLE KORVA_USER IDENTIFIED BY korva",
                            "BEGIN KORVA.PKG_KORVA.SET_EMPRESA(1); END;"}) {
        data::Query session;
        session.setDatabaseName(QStringLiteral("Data_Base"));
        session.setSql({QString::fromLatin1(sql)});
        session.execSql();
    }
    auto* window = app.constructForm<TF_Relatorio_Movimentacao>();
    window->show();
    window->findChild<ui::DateEdit*>(QStringLiteral("Edit_Data_Inicial"))->setDate(from);
    window->findChild<ui::DateEdit*>(QStringLiteral("Edit_Data_Final"))
        ->setDate(QDate(2024, 12, 31));

    double whole = 1e30;
    double floor = 1e30;
    double statement = 1e30;
    double firstRow = 1e30;
    int rows = 0;
    long printPeak = 0;
    for (int i = 0; i < repetitions; ++i) {
        // Reset for each repetition, so the baseline drawn in the previous one does not count
        // towards the printing peak.
        resetPeak();
        messages.pdfPath = work.filePath(QStringLiteral("whole-%1.pdf").arg(label));
        QElapsedTimer timer;
        timer.start();
        window->findChild<ui::SpeedButton*>(QStringLiteral("B_Imprime"))->click();
        whole = std::min(whole, seconds(timer));
        // Read before the baseline runs, whose own PDF writer would otherwise be counted. The
        // times keep the smallest run, but memory keeps the largest.
        printPeak = std::max(printPeak, peakMb());
        if (!failure.isEmpty())
            throw std::runtime_error(failure.toStdString());
        double query = 0;
        double first = 0;
        // Has to follow the click, because it draws the pages that the report has just generated.
        floor = std::min(floor, baseline(window->ppReport1().pages(),
                                         work.filePath(QStringLiteral("floor-%1.pdf").arg(label)),
                                         from, rows, query, first));
        statement = std::min(statement, query);
        firstRow = std::min(firstRow, first);
    }
    const int pages = window->ppReport1().pages().pageCount();
    const double pdfMb =
        static_cast<double>(QFileInfo(messages.pdfPath).size()) / (1024.0 * 1024.0);

    // From the click to the first page in the preview; then, once every page is made, to the
    // last page and back to the first, as a user pages; the preview is closed then.
    double firstPage = 0;
    QElapsedTimer click;
    // Queued before the click that opens the preview and run while that form is modal. The cast is
    // unchecked, so the form opened by the click must be a TF_Preview.
    messages.queueModal([&](ui::Form& form) {
        auto& preview = static_cast<TF_Preview&>(form);
        report::Viewer& viewer = *preview.viewer();
        // Handling events here lets the viewer go on making pages while the handler waits. After
        // ten minutes (600,000 ms) the wait ends anyway, and the time so far is taken as the first
        // page's.
        while (viewer.pageCount() < 1 && click.elapsed() < 600000)
            QCoreApplication::processEvents();
        firstPage = seconds(click);
        // The limit of one hour counts from the same click, not from the end of the first wait.
        while (viewer.isBusy() && click.elapsed() < 3600000)
            QCoreApplication::processEvents();
        viewer.lastPage();
        // repaint() draws at once, where update() could merge the requests and the last page might
        // never be painted.
        viewer.repaint();
        viewer.firstPage();
        viewer.repaint();
        return ui::ModalResult::Cancel;
    });
    // The preview's peak starts here and is read only in the last line printed, so work that takes
    // much memory must not be added in between.
    resetPeak();
    click.start();
    window->findChild<ui::SpeedButton*>(QStringLiteral("B_Visualiza"))->click();
    if (!failure.isEmpty())
        throw std::runtime_error(failure.toStdString());

    std::printf("%-5s whole report  rows %7d  pages %6d  %8.2f s  (PDF %.1f MB)\n",
                qPrintable(label), rows, pages, whole, pdfMb);
    // The ratio is the whole report over the baseline: 6.0 s against 4.0 s gives 1.50, so half as
    // much again is the cost of the report itself.
    std::printf("%-5s baseline      statement + QPainter      %8.2f s  ratio %.2f"
                "  (statement %.2f s)\n",
                qPrintable(label), floor, whole / floor, statement);
    // The last figure is what remains after the statement's first row: a page after 1.5 s with the
    // first row at 1.2 s leaves 0.3 s for the report and the preview.
    std::printf("%-5s first preview page after the click      %8.2f s  (statement's first row "
                "%.2f s, + %.2f s)\n",
                qPrintable(label), firstPage, firstRow, firstPage - firstRow);
    std::printf("%-5s peak memory: printing %ld MB, preview to the last page and back %ld MB\n",
                qPrintable(label), printPeak, peakMb());
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication qapp(argc, argv);
    const QDir dir(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::currentPath());
    // Both registrations come before the loop, since creating a database uses this catalog and
    // opening one needs the driver.
    suitedb::registerSuiteObjects(suitedb::ServerCatalog::instance());
    suitedb::registerEmbeddedDriver();
    try {
        // The label names the case, its output files and its printed lines; `file` names the
        // database. So 1m and 1m2y share suite-1m.db and differ only in the first date.
        const struct {
            const char* label;
            const char* file;
            suitedb::demo::DemoSize size;
            QDate from;
            int repetitions; // the best of them, baseline and report in turns
            bool byDefault;
        } cases[] = {
            {"100k", "100k", suitedb::demo::DemoSize::Large100k, QDate(2024, 1, 1), 2, true},
            {"1m", "1m", suitedb::demo::DemoSize::Large1m, QDate(2024, 1, 1), 1, true},
            {"1m2y", "1m", suitedb::demo::DemoSize::Large1m, QDate(2023, 1, 1), 1, true},
            {"small", "small", suitedb::demo::DemoSize::Small, QDate(2024, 1, 1), 1, false},
        };
        const QStringList only =
            argc > 2 ? QString::fromLocal8Bit(argv[2]).split(u',') : QStringList();
        // All names are checked before the first case starts, so a typing error does not surface
        // after a long run. An empty piece, as after the comma in "100k,", is refused as unknown
        // too.
        for (const QString& name : only)
            if (std::none_of(std::begin(cases), std::end(cases),
                             [&](const auto& c) { return name == QLatin1String(c.label); }))
                throw std::runtime_error("unknown case " + name.toStdString() +
                                         " (100k, 1m, 1m2y or small)");
        QDir().mkpath(dir.path());
        for (const auto& c : cases) {
            const char* label = c.label;
            // Without a list the flag decides; with one, only the names in it count, so small runs
            // only when asked for. The cases run in the order of the table, whatever the order of
            // the list.
            if (only.isEmpty() ? !c.byDefault : !only.contains(QLatin1String(label)))
                continue;
            const auto size = c.size;
            const QString path =
                dir.filePath(QStringLiteral("suite-%1.db").arg(QLatin1String(c.file)));
            // An existing file is used as it is, so a change to the options below takes effect
            // only after the old file is deleted.
            if (!QFileInfo::exists(path)) {
                suitedb::demo::DemoOptions options;
                options.size = size;
                options.seed = 1;
                options.userPassword = QStringLiteral("demo");
                options.rolePassword = QStringLiteral("korva");
                QElapsedTimer timer;
                timer.start();
                const auto summary = suitedb::demo::createDemoDatabase(
                    path, options, suitedb::ServerCatalog::instance());
                std::printf("%-5s created: %lld movements in %.1f s\n", label, summary.movements,
                            seconds(timer));
            }
            benchmark(QString::fromLatin1(label), path, c.from, c.repetitions, dir);
        }
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench_movement_report: %s\n", e.what());
        return 1;
    }
}
