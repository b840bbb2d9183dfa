// Private: the state machine that lays out bands into pages, one row at a time.
#pragma once

#include "platform/report/report.h"
#include "platform/report/text_metrics.h"

#include <QHash>
#include <vector>

namespace korva::report {

/// One generation of a report. Created by Report::startGeneration, stepped until done.
class Generator {
public:
    explicit Generator(Report& report);
    /// Processes one row (headers, detail, footers) or the final summary; true when finished.
    bool step();

    rtl::Variant field(const QString& name) const;
    int pageNumber() const { return page_.number; }

private:
    enum class State { Rows, Summary, Done };
    using Record = std::vector<rtl::Variant>;

    Band* findBand(BandKind kind, int group = -1);
    void readRow(Record& into);
    void openPage();
    void closePage();
    /// Fires the band's handlers and places it; a band that is not `fixed` moves whole to the
    /// next page when it does not fit.
    void printBand(Band* band, bool fixed = false);
    double layBand(const Band& band, std::size_t bandIndex);
    void placePending(double top);
    void addText(const Component& c, const QString& text, double x, double y, double w, double h,
                 bool pageCount = false);
    QString dataText(const Component& c, std::size_t bandIndex, std::size_t componentIndex) const;

    Report& report_;
    Layout& layout_;
    PageCache& cache_;
    Dataset& data_;
    TextMetrics metrics_;
    rtl::DateTime printTime_;

    Band* pageHeader_ = nullptr;
    Band* pageFooter_ = nullptr;
    Band* detail_ = nullptr;
    Band* summary_ = nullptr;
    std::vector<Band*> groupHeaders_, groupFooters_;

    QStringList names_;
    QHash<QString, int> index_;                // upper-case field name -> record slot
    std::vector<int> breakSlots_;              // per group
    std::vector<std::vector<int>> fieldSlots_; // per band (layout order), per component
    Record current_, previous_;
    const Record* active_ = &current_;

    State state_ = State::Rows;
    bool firstRow_ = true;
    bool noRows_ = false;
    std::size_t openFrom_ = 0; // outermost group whose header prints before the next row
    long long rowsDone_ = 0;

    Page page_;
    bool pageOpen_ = false;
    double y_ = 0;                  // next free position on the page
    double bodyTop_ = 0;            // below the page header
    double bodyBottom_ = 0;         // above the page footer
    std::vector<PageItem> pending_; // items of the band being laid out, band-relative
    QString pendingTexts_;
};

} // namespace korva::report
