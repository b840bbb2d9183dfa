// Generation of pages: groups, events, page breaks, stretching memos, page numbers, no rows.
#include "report_fixture.h"

#include "platform/report/report_error.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace korva::report::test {
namespace {

class GroupsReport : public ::testing::Test {
protected:
    // A fixed print time makes the date and time text in the output predictable.
    GroupsReport() : report(loadLayout(layoutPath("groups.json"))) {
        report.setPrintTime(rtl::DateTime::fromParts(2024, 3, 5, 14, 7, 9));
    }
    // May be called again with the same dataset: each generation starts over at the first row,
    // which the tests that compare two runs rely on.
    void run(MemoryDataset& data) {
        report.setDataset(&data);
        report.generate();
    }
    // Body limits of groups.json: margins 5, header 8, footer 6.
    double bodyTop() const { return 13.0; }
    // The height is read at each call, so a test that changes it gets matching limits. With a
    // height of 60 the body runs from 13 to 49 mm: 5 of margin and 6 of footer come off the
    // bottom.
    double bodyBottom() const { return report.layout().page.height - 11.0; }
    QStringList body() const { return bodyTexts(report.pages(), bodyTop(), bodyBottom()); }

    Report report;
};

// Row 4 has the same B as row 3, but A changes from 1 to 2. A change in the outer group also
// closes the inner one, so B's footer and then A's are printed, and both headers start again.
TEST_F(GroupsReport, NestedGroupsPrintHeadersOnChangeAndFootersAfterTheLastRow) {
    // A footer's handler reads the closing group's row: the B value of its last line.
    report.setBeforePrint("footerB", [this] {
        // A change of B is only noticed once the next row is known, yet the footer must show the
        // row before it: "fim B1 em 2000,5" comes from row 2, not row 3. The handler's toString
        // gives the plain number, while the detail line prints the same value formatted as
        // "2.000,50".
        report.component("closingB").caption =
            QStringLiteral("fim B%1 em %2")
                .arg(report.field("B").toString(), report.field("V").toString());
    });
    MemoryDataset data = groupRows({{1, 1}, {1, 1}, {1, 2}, {2, 2}});
    run(data);

    const QStringList expected = {"A:",
                                  "1",
                                  "1",
                                  "1.000,50",
                                  "01/03/2024",
                                  "2.000,50",
                                  "02/03/2024",
                                  "fim B1 em 2000,5",
                                  "2",
                                  "3.000,50",
                                  "03/03/2024",
                                  "fim B2 em 3000,5",
                                  "Fim A",
                                  "A:",
                                  "2",
                                  "2",
                                  "4.000,50",
                                  "04/03/2024",
                                  "fim B2 em 4000,5",
                                  "Fim A",
                                  "Valor Total"};
    EXPECT_EQ(body(), expected);
    EXPECT_TRUE(report.pages().complete());
}

TEST_F(GroupsReport, SingleRowGetsItsHeadersAndFooters) {
    MemoryDataset data = groupRows({{7, 8}});
    run(data);
    // With no handler set, closingB prints the caption from the layout, "-". The single row both
    // opens and closes the two groups.
    EXPECT_EQ(body(),
              (QStringList{"A:", "7", "8", "1.000,50", "01/03/2024", "-", "Fim A", "Valor Total"}));
}

TEST_F(GroupsReport, HeaderAndFooterOnEveryPageWithPageCount) {
    report.layout().page.height = 60; // 38 mm of body: seven 5-mm lines and a bit
    std::vector<std::pair<int, int>> keys(30, {1, 1});
    MemoryDataset data = groupRows(keys);
    run(data);

    const PageCache& pages = report.pages();
    ASSERT_GE(pages.pageCount(), 3);
    // The total is known only when the last page is done, yet page 1 must already show it, so the
    // texts are read after generation has ended.
    const QString count = QString::number(pages.pageCount());
    for (int p = 0; p < pages.pageCount(); ++p) {
        const QStringList texts = pages.texts(p);
        SCOPED_TRACE(p);
        // Texts come back in print order, so the page header's title is first and the footer's
        // page number last on each page.
        EXPECT_EQ(texts.first(), "Movimentos");
        EXPECT_TRUE(texts.contains(QStringLiteral("Página %1 de %2").arg(p + 1).arg(count)));
        EXPECT_TRUE(texts.contains("05/03/2024 14:07:09"));
        EXPECT_EQ(texts.last(), QString::number(p + 1)); // page number, in the footer
    }
}

TEST_F(GroupsReport, BandThatDoesNotFitMovesWholeToTheNextPage) {
    report.layout().page.height = 60;
    std::vector<std::pair<int, int>> keys(30, {1, 1});
    MemoryDataset data = groupRows(keys);
    run(data);

    // Every item of the body lies between header and footer, and a band never splits: the
    // value and the date of one row share a page.
    const std::vector<PrintedText> texts = printedTexts(report.pages());
    // Amounts are recognised by their decimal comma, and the date of the same row is the next text
    // printed. A text sits 0.5 mm below the top of its 5 mm band, so y + 4.5 is the band's lower
    // edge, which must not pass the end of the body. The 1e-3 allows for rounding in the
    // coordinates.
    for (std::size_t i = 0; i < texts.size(); ++i) {
        const PrintedText& t = texts[i];
        if (t.text.contains(u',') && t.y > bodyTop() - 1e-3) {
            ASSERT_LT(i + 1, texts.size());
            EXPECT_EQ(texts[i + 1].page, t.page) << t.text.toStdString();
            EXPECT_LE(t.y + 4.5, bodyBottom() + 1e-3);
        }
    }
    // Page 2 starts with a detail line right below the header (no header band repeated).
    const Page& second = report.pages().page(1);
    // Starts far below any real page so that the first body text found always replaces it; the
    // loop then keeps the topmost one.
    double firstBodyY = 1e9;
    for (const PageItem& item : second.items) {
        const double y = item.y;
        if (item.kind == ItemKind::Text && y > bodyTop() - 1e-3 && y < bodyBottom())
            firstBodyY = std::min(firstBodyY, y);
    }
    EXPECT_NEAR(firstBodyY, bodyTop() + 0.5, 1e-3);
}

TEST_F(GroupsReport, FooterBlockTooTallForTheRestOfThePageStartsTheNextPage) {
    report.layout().page.height = 60;
    // The headers, four rows and the B footer use 30 of the 36 mm. A footer of 20 mm cannot fit in
    // the 6 mm that remain, so it moves whole to page 2, while the B footer's "-" stays on page 1.
    report.band("footerA").height = 20; // 36 mm of body; 6 mm left after the B footer
    std::vector<std::pair<int, int>> keys(4, {1, 1});
    MemoryDataset data = groupRows(keys);
    run(data);
    ASSERT_EQ(report.pages().pageCount(), 2);
    const QStringList second = report.pages().texts(1);
    EXPECT_TRUE(second.contains("Fim A"));
    EXPECT_FALSE(report.pages().texts(0).contains("Fim A"));
    EXPECT_TRUE(report.pages().texts(0).contains("-"));
}

TEST_F(GroupsReport, AlternateShadingByBeforeAndAfterPrintHandlers) {
    // The handlers use x as a toggle. It is 1 for row 1, which stays plain, 2 for row 2, which is
    // shaded, and 1 again for row 3. After three rows it is left at 2, so without the reset before
    // each generation the second run would shade rows 1 and 3.
    int x = 0;
    report.setBeforeGenerate([&] { x = 1; });
    report.setBeforePrint("detail", [&] { report.component("shade").visible = x == 2; });
    report.setAfterPrint("detail", [&] { x = x == 1 ? 2 : 1; });
    report.component("shade").fillColor = QColor(235, 235, 235);
    MemoryDataset data = groupRows({{1, 1}, {1, 1}, {1, 2}});

    for (int run_ = 0; run_ < 2; ++run_) { // a second generation starts plain again
        run(data);
        std::vector<double> shaded, lines;
        const Page& page = report.pages().page(0);
        for (const PageItem& item : page.items) {
            // Colour alone could match another rectangle, so the size of a full detail band, 90 by
            // 5 mm, is checked as well.
            if (item.kind == ItemKind::Rect && qAlpha(item.fill) && qRed(item.fill) == 235 &&
                static_cast<int>(item.w) == 90 && static_cast<int>(item.h) == 5)
                shaded.push_back(static_cast<double>(item.y));
            // Amounts end in ",50". Taking off the 0.5 mm inset gives the top of the row's band,
            // which can be compared directly with the y of the shading.
            if (item.kind == ItemKind::Text && report.pages().text(page, item).endsWith(",50"))
                lines.push_back(static_cast<double>(item.y) - 0.5);
        }
        ASSERT_EQ(lines.size(), 3u);
        ASSERT_EQ(shaded.size(), 1u);
        EXPECT_NEAR(shaded[0], lines[1], 1e-3);
    }
}

TEST_F(GroupsReport, HandlersChangeCaptionPictureAndFill) {
    QImage logo(40, 12, QImage::Format_RGB32);
    logo.fill(Qt::red);
    // Changes made here come before the first band is printed, so they show from page 1 on.
    report.setBeforeGenerate([&] {
        report.component("logo").picture = logo;
        report.component("total").caption = "Total geral";
        report.component("totalsA").fillColor = QColor(10, 20, 30);
    });
    MemoryDataset data = groupRows({{1, 1}});
    run(data);
    const Page& page = report.pages().page(0);
    int images = 0;
    bool filled = false;
    for (const PageItem& item : page.items) {
        images += item.kind == ItemKind::Image;
        // qRgb sets full opacity, as does a QColor built from three values, so the comparison
        // covers the alpha channel too.
        filled |= item.kind == ItemKind::Rect && item.fill == qRgb(10, 20, 30);
    }
    EXPECT_EQ(images, 1);
    EXPECT_TRUE(filled);
    EXPECT_TRUE(report.pages().texts(0).contains("Total geral"));
}

TEST_F(GroupsReport, NoRowsGivesOneBlankPage) {
    MemoryDataset data({"A", "B", "V", "D"});
    run(data);
    ASSERT_EQ(report.pages().pageCount(), 1);
    // Without rows not even the page header and footer are printed, but the one page exists and
    // the generation counts as complete.
    EXPECT_TRUE(report.pages().page(0).items.empty());
    EXPECT_TRUE(report.pages().complete());
}

TEST_F(GroupsReport, NullFieldPrintsEmpty) {
    MemoryDataset data({"A", "B", "V", "D"});
    data.addRow({rtl::Variant::fromInteger(1), rtl::Variant::fromInteger(1), rtl::Variant::null(),
                 rtl::Variant::null()});
    run(data);
    const QStringList texts = body();
    // "A:", "1" and "1" come first, so positions 3 and 4 are V and D. A null field still yields a
    // text item, an empty one, and the items after it keep their positions.
    EXPECT_EQ(texts.mid(3, 2), (QStringList{"", ""}));
}

TEST_F(GroupsReport, HandlerErrorEndsGenerationAndPropagates) {
    report.setBeforePrint("detail", [this] {
        // Row 1 has 1000.5 and passes; row 2 has 2000.5 and throws. The failure thus comes in the
        // middle of a generation, with output already made.
        if (report.field("V").toDouble() > 2000)
            throw rtl::Error("falhou");
    });
    MemoryDataset data = groupRows({{1, 1}, {1, 1}});
    report.setDataset(&data);
    EXPECT_THROW(report.generate(), rtl::Error);
    // The error must also leave the report out of its generating state, with its pages marked as
    // unfinished.
    EXPECT_FALSE(report.isGenerating());
    EXPECT_FALSE(report.pages().complete());
}

TEST_F(GroupsReport, UnknownNamesAreReported) {
    EXPECT_THROW(report.component("nada"), ReportError);
    EXPECT_THROW(report.band("nada"), ReportError);
    MemoryDataset data({"A", "V", "D"}); // no B: the group's break field is missing
    data.addRow({rtl::Variant::fromInteger(1), rtl::Variant::fromDouble(1), rtl::Variant::null()});
    // Setting the dataset does not check its fields. The missing B comes to light in generate(),
    // so only that call is expected to throw.
    report.setDataset(&data);
    try {
        report.generate();
        FAIL() << "generated without the break field";
    } catch (const ReportError& e) {
        EXPECT_TRUE(e.message().contains("'B'")) << e.what();
    }
}

TEST_F(GroupsReport, SlicedGenerationGivesTheSamePages) {
    report.layout().page.height = 60;
    std::vector<std::pair<int, int>> keys;
    // A changes every 15 rows and B every 4, so the changes do not line up. Rows 12 to 15 all have
    // B 3, but A changes at row 15, in the middle of that run.
    for (int i = 0; i < 40; ++i)
        keys.push_back({i / 15, i / 4});
    MemoryDataset data = groupRows(keys);
    run(data);
    const std::vector<PrintedText> whole = printedTexts(report.pages());

    report.startGeneration();
    int slices = 0;
    // A time slice of 0 must still make progress, or this loop would never end. generateFor
    // returns true once the generation is finished.
    while (!report.generateFor(0))
        ++slices;
    EXPECT_GT(slices, 10); // one row per slice
    const std::vector<PrintedText> sliced = printedTexts(report.pages());
    ASSERT_EQ(sliced.size(), whole.size());
    for (std::size_t i = 0; i < whole.size(); ++i) {
        EXPECT_EQ(sliced[i].text, whole[i].text);
        EXPECT_EQ(sliced[i].page, whole[i].page);
        // Compared without a tolerance: slicing may change when a row is placed, but not where.
        EXPECT_EQ(sliced[i].y, whole[i].y);
    }
}

// Beyond its memory budget the cache keeps pages in its file: they read back exactly as made,
// whichever order they are asked in, and memory stays within the budget.
TEST_F(GroupsReport, PagesBeyondTheMemoryBudgetReadBackAsTheyWereMade) {
    report.layout().page.height = 60;
    std::vector<std::pair<int, int>> keys;
    for (int i = 0; i < 200; ++i)
        keys.push_back({i / 50, i / 7});
    MemoryDataset data = groupRows(keys);
    run(data);
    // The first run stays in memory and is the reference. Its texts are copied out here and below,
    // because the second run replaces the report's pages.
    const std::vector<PrintedText> inMemory = printedTexts(report.pages());
    ASSERT_EQ(report.pages().pagesOnDisk(), 0);
    const int pages = report.pages().pageCount();
    ASSERT_GT(pages, 20);
    std::vector<QStringList> pageTexts;
    for (int p = 0; p < pages; ++p)
        pageTexts.push_back(report.pages().texts(p));

    report.setPageMemoryBudget(1); // only the newest page stays
    run(data);
    EXPECT_EQ(report.pages().pagesOnDisk(), pages - 1);
    // The limit is 65,536 bytes: the budget of 1 is smaller than any page, so the newest page
    // alone exceeds it, and the check allows for that page.
    EXPECT_LT(report.pages().bytesUsed(), 64u << 10);
    const std::vector<PrintedText> fromDisk = printedTexts(report.pages());
    ASSERT_EQ(fromDisk.size(), inMemory.size());
    for (std::size_t i = 0; i < inMemory.size(); ++i) {
        EXPECT_EQ(fromDisk[i].text, inMemory[i].text) << i;
        EXPECT_EQ(fromDisk[i].page, inMemory[i].page) << i;
        EXPECT_EQ(fromDisk[i].y, inMemory[i].y) << i;
    }
    // Back and forth, as a preview pages: last, first, a middle one, the first again.
    for (const int p : {pages - 1, 0, pages / 2, 0, pages - 2, 1, 2, 3, 4, 5, 6, 7, 8, 9, 0})
        EXPECT_EQ(report.pages().texts(p), pageTexts[static_cast<std::size_t>(p)]) << p;
    // A new generation starts over in the same file.
    run(data);
    // The count must match a single run: pages left over from the previous generation would make
    // it larger.
    EXPECT_EQ(printedTexts(report.pages()).size(), inMemory.size());
}

TEST(MemoReport, WrapsAtWordsKeepsEmptyLinesAndStretchesTheBand) {
    Report report(loadLayout(layoutPath("memo.json")));
    MemoryDataset data({"CODE", "TEXT"});
    const QString longText = QStringLiteral(
        "uma descricao bastante longa que certamente nao cabe em trinta milimetros\n\nfim");
    // The three rows cover a memo that wraps and has an empty line in it, one that fits on a
    // single line, and a null one.
    data.addRow({rtl::Variant::fromInteger(1), rtl::Variant::fromUString(longText)});
    data.addRow({rtl::Variant::fromInteger(2), rtl::Variant::fromUString("curta")});
    data.addRow({rtl::Variant::fromInteger(3), rtl::Variant::null()});
    report.setDataset(&data);
    report.generate();

    const std::vector<PrintedText> texts = printedTexts(report.pages());
    std::vector<PrintedText> memo, codes;
    // Codes are printed at the left, within the first 10 mm, and memo lines to the right of that,
    // so x tells the columns apart.
    for (const PrintedText& t : texts)
        (t.x > 10 ? memo : codes).push_back(t);
    ASSERT_EQ(codes.size(), 3u);
    ASSERT_GE(memo.size(), 5u); // at least 3 wrapped lines, the empty one and "fim"
    QStringList words;
    for (const PrintedText& t : memo)
        words << t.text;
    // Wrapping replaces spaces with line breaks in places that depend on the font. simplified()
    // reduces each run of white space on both sides to one space, so only the words and their
    // order are compared.
    EXPECT_EQ(words.join(' ').simplified(), (longText + " curta").simplified());
    EXPECT_TRUE(words.contains(QString())) << "empty line dropped";
    // The space at which a line is broken belongs to neither line.
    for (const PrintedText& t : memo)
        EXPECT_FALSE(t.text.startsWith(' ') || t.text.endsWith(' '));

    // Lines follow each other; the next row starts below the last memo line.
    const double lineHeight = memo[1].y - memo[0].y;
    EXPECT_GT(lineHeight, 2.5);
    // The null memo of row 3 prints no line at all, unlike the empty line inside a text, so
    // "curta" is the only memo line outside row 1.
    const std::size_t firstRowLines = memo.size() - 1; // all but "curta"
    EXPECT_NEAR(codes[1].y, memo[firstRowLines - 1].y + lineHeight, 1e-3);
    // A short memo keeps the band's own height: the third row is 4 mm below the second.
    EXPECT_NEAR(codes[2].y - codes[1].y, std::max(4.0, lineHeight), 1e-3);
}

TEST(LayoutFile, BadLayoutsAreRefusedWithTheirFault) {
    // Each fault is a part of the expected message, compared without regard to case. The keys of
    // the layout are case-sensitive, though: "Top" is refused where "top" is known. In the page
    // case, margins of 6 and 6 mm exceed the width of 10.
    const struct {
        const char* json;
        const char* fault;
    } cases[] = {
        {"{", "unterminated"},
        {R"({"bands":[{"kind":"somewhere"}]})", "unknown kind"},
        {R"({"bands":[{"kind":"detail","components":[{"name":"x"}]}]})", "no type"},
        {R"({"bands":[{"kind":"detail","components":[{"name":"x","type":"dataText"}]}]})",
         "names no field"},
        {R"({"bands":[{"kind":"groupHeader","group":"g"}]})", "unknown group"},
        {R"({"page":{"width":10,"margins":{"left":6,"right":6}}})", "no room"},
        {R"({"bands":[{"kind":"detail","height":"5"}]})", "must be a number"},
        {R"({"name":"r","pages":{}})", R"(unknown key "pages" in the layout)"},
        {R"({"page":{"widht":200}})", R"(unknown key "widht" in the page)"},
        {R"({"page":{"margins":{"Top":1}}})", R"(unknown key "Top" in the margins)"},
        {R"({"groups":[{"name":"g","breakField":"A","break":"B"}]})",
         R"(unknown key "break" in group "g")"},
        {R"({"bands":[{"name":"b","kind":"detail","stretches":true}]})",
         R"(unknown key "stretches" in band "b")"},
        {R"({"bands":[{"kind":"detail","components":[{"name":"x","type":"label","colour":"#000000"}]}]})",
         R"(unknown key "colour" in component "x")"},
        {R"({"bands":[{"kind":"detail","components":[{"name":"x","type":"label","font":{"weight":7}}]}]})",
         R"(unknown key "weight" in the font of component "x")"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.json);
        try {
            // A layout that is accepted is recorded as a failure without ending the test, so the
            // remaining cases still run.
            parseLayout(c.json);
            ADD_FAILURE() << "accepted";
        } catch (const ReportError& e) {
            EXPECT_TRUE(e.message().contains(QLatin1String(c.fault), Qt::CaseInsensitive))
                << e.what();
        }
    }
    // A file that cannot be read gives the same exception type as one with bad content, so callers
    // need only one handler.
    EXPECT_THROW(loadLayout(layoutPath("missing.json")), ReportError);
}

TEST(LayoutFile, AnUnknownKeyIsRefusedNamingTheFile) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("misspelt.json"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(
        R"({"bands":[{"kind":"detail","components":[{"name":"x","type":"label","captoin":"y"}]}]})");
    // Closing writes out the buffered text; loadLayout opens the file by its path and would
    // otherwise find it empty.
    file.close();
    try {
        loadLayout(path);
        ADD_FAILURE() << "accepted";
    } catch (const ReportError& e) {
        // The whole message is compared, since parseLayout sees only the text and the path has to
        // be added by loadLayout.
        EXPECT_EQ(e.message(),
                  QStringLiteral("Report layout %1: unknown key \"captoin\" in component \"x\"")
                      .arg(path));
    }
}

TEST(LayoutFile, ThePageCountPrintsTheLayoutsWords) {
    // The placeholders may come in any order, be repeated or, like {count} in "Folha {page}", be
    // left out.
    const struct {
        const char* format; // of the pageNofM variable; null: none
        const char* first;  // page 1 of 2
    } cases[] = {
        {"Página {page} de {count}", "Página 1 de 2"},
        {"Page {page} of {count}", "Page 1 of 2"},
        {"{count} - {page} - {count}", "2 - 1 - 2"},
        {"Folha {page}", "Folha 1"},
        {nullptr, "1/2"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.format ? c.format : "none");
        QJsonObject variable{
            {"name", "n"}, {"type", "systemVariable"}, {"variable", "pageNofM"}, {"width", 40}};
        // The key is left out altogether when there is no format, which is the case that falls
        // back to "1/2".
        if (c.format)
            variable.insert("format", QString::fromUtf8(c.format));
        const QJsonObject layout{
            {"page", QJsonObject{{"width", 30}, {"height", 35}}}, // two 8-mm rows a page
            {"bands", QJsonArray{QJsonObject{{"kind", "pageFooter"},
                                             {"height", 5},
                                             {"components", QJsonArray{variable}}},
                                 QJsonObject{{"kind", "detail"}, {"height", 8}}}}};
        Report report(parseLayout(QJsonDocument(layout).toJson()));
        MemoryDataset data({"A"});
        // Three rows at two a page make a second page, so the count is 2.
        for (int i = 0; i < 3; ++i)
            data.addRow({rtl::Variant::fromInteger(i)});
        report.setDataset(&data);
        report.generate();
        ASSERT_EQ(report.pages().pageCount(), 2);
        // The detail band has no components, so the footer's variable is the only text on the page
        // and the whole list can be compared.
        EXPECT_EQ(report.pages().texts(0), QStringList{QString::fromUtf8(c.first)});
    }
}

TEST(LayoutFile, LandscapeTurnsThePage) {
    const Layout l = parseLayout(R"({"page":{"width":210,"height":297,
        "orientation":"landscape","margins":{"top":1,"bottom":2,"left":3,"right":4}}})");
    // The file gives the portrait size, and landscape swaps the two: 210 by 297 becomes 297 by
    // 210. The margins do not turn with the page, so the right one is still 4.
    EXPECT_EQ(l.page.width, 297);
    EXPECT_EQ(l.page.height, 210);
    EXPECT_TRUE(l.page.landscape);
    EXPECT_EQ(l.page.marginRight, 4);
}

} // namespace
} // namespace korva::report::test
