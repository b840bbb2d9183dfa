// A report: a layout, the handlers of its events and a dataset, generated into a page cache.
#pragma once

#include "platform/report/dataset.h"
#include "platform/report/devices.h"
#include "platform/report/layout.h"
#include "platform/report/page_cache.h"
#include "platform/rtl/datetime.h"

#include <functional>
#include <memory>
#include <optional>

namespace korva::report {

class Generator;

/// Turns a layout and the rows of a dataset into pages (the page cache).
///
/// Event handlers are plain callables set on the report; they reach components by name with
/// `component()` and change their properties, and read the current row with `field()`. In a
/// group footer's handlers the current row is the last row of the group that is closing.
/// The "before generate" handler runs at the start of every generation.
///
/// Generation runs either at once (`generate`) or in slices (`startGeneration` followed by
/// `generateFor` until it returns true), so a viewer can show the first page while later ones
/// are still being made. An exception from the dataset or a handler ends the generation: it
/// propagates to the caller and the cache keeps the pages made so far, marked incomplete.
/// The dataset is not owned and must outlive the generation.
class Report {
public:
    explicit Report(Layout layout);
    ~Report();
    Report(const Report&) = delete;
    Report& operator=(const Report&) = delete;

    Layout& layout() { return layout_; }
    const Layout& layout() const { return layout_; }

    void setDataset(Dataset* dataset) { dataset_ = dataset; }
    Dataset* dataset() const { return dataset_; }

    /// The component or band of that name; throws ReportError when there is none.
    Component& component(const QString& name);
    Band& band(const QString& name);

    void setBeforeGenerate(std::function<void()> handler) { beforeGenerate_ = std::move(handler); }
    /// Writes the report to files of formats other than PDF when printed to a file (see
    /// printReport); every print path of the report (its window, the viewer) uses it.
    void setFileWriter(FileWriter writer) { fileWriter_ = std::move(writer); }
    const FileWriter& fileWriter() const { return fileWriter_; }
    /// The kinds of file (suffixes, "pdf" first) the printer dialog offers for this report.
    void setFileTypes(QStringList types) { fileTypes_ = std::move(types); }
    const QStringList& fileTypes() const { return fileTypes_; }
    void setBeforePrint(const QString& bandName, std::function<void()> handler);
    void setAfterPrint(const QString& bandName, std::function<void()> handler);

    /// A field of the current row (see the class comment); outside a generation, of the
    /// dataset's current row.
    rtl::Variant field(const QString& name) const;
    /// Number of the page being generated (1-based), 0 outside a generation.
    int pageNumber() const;

    /// The time the system variables print; taken at the start of each generation unless fixed.
    void setPrintTime(const rtl::DateTime& time) { fixedPrintTime_ = time; }

    /// Generates every page, replacing the cache.
    void generate();
    /// Starts a generation in slices: clears the cache and runs the "before generate" handler.
    void startGeneration();
    /// Goes on generating for about `milliseconds` (at least one row); true when finished.
    bool generateFor(int milliseconds);
    bool isGenerating() const { return generator_ != nullptr; }
    /// Abandons a generation under way; the cache keeps its pages, marked incomplete.
    void cancelGeneration();

    const PageCache& pages() const { return cache_; }
    /// Bytes of generated pages kept in memory; the rest wait in a temporary file. By default
    /// PageCache::defaultMemoryBudget, or KORVA_REPORT_PAGE_MEMORY_MB megabytes when that is set.
    void setPageMemoryBudget(std::size_t bytes) { cache_.setMemoryBudget(bytes); }

private:
    friend class Generator;
    Layout layout_;
    Dataset* dataset_ = nullptr;
    std::function<void()> beforeGenerate_;
    FileWriter fileWriter_;
    QStringList fileTypes_{QStringLiteral("pdf")};
    std::unique_ptr<Generator> generator_;
    PageCache cache_;
    std::optional<rtl::DateTime> fixedPrintTime_;
};

} // namespace korva::report
