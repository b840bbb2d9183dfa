// Shared helpers of the report tests: layouts, in-memory rows and page inspection.
#pragma once

#include "platform/report/layout.h"
#include "platform/report/memory_dataset.h"
#include "platform/report/report.h"

#include <QString>
#include <QStringList>
#include <vector>

namespace korva::report::test {

inline QString layoutPath(const char* name) {
    return QStringLiteral(KORVA_TEST_SOURCE_DIR "/layouts/%1").arg(QLatin1String(name));
}

/// A text item as printed: page (1-based), position in mm, text.
struct PrintedText {
    int page = 0;
    double x = 0, y = 0, w = 0;
    QString text;
};

inline std::vector<PrintedText> printedTexts(const PageCache& cache) {
    std::vector<PrintedText> out;
    for (int p = 0; p < cache.pageCount(); ++p) {
        const Page& page = cache.page(p);
        for (const PageItem& item : page.items)
            if (item.kind == ItemKind::Text)
                out.push_back({page.number, item.x, item.y, item.w, cache.text(page, item)});
    }
    return out;
}

/// Texts of the page bodies, in print order, without the page header and footer.
inline QStringList bodyTexts(const PageCache& cache, double bodyTop, double bodyBottom) {
    QStringList out;
    for (const PrintedText& t : printedTexts(cache))
        if (t.y >= bodyTop - 1e-3 && t.y < bodyBottom - 1e-3)
            out << t.text;
    return out;
}

/// Rows (A, B, V, D) for the groups layout: A and B group keys, V a value, D a date.
inline MemoryDataset groupRows(const std::vector<std::pair<int, int>>& keys) {
    MemoryDataset data({"A", "B", "V", "D"});
    int n = 0;
    for (const auto& [a, b] : keys) {
        ++n;
        data.addRow({rtl::Variant::fromInteger(a), rtl::Variant::fromInteger(b),
                     rtl::Variant::fromDouble(1000.0 * n + 0.5),
                     rtl::Variant::fromDate(rtl::DateTime::fromDate(2024, 3, n))});
    }
    return data;
}

} // namespace korva::report::test
