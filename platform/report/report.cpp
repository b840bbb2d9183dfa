// Report: names, handlers and the generation entry points.
#include "platform/report/report.h"

#include "platform/report/generator.h"
#include "platform/report/report_error.h"

#include <QElapsedTimer>

namespace korva::report {

// Ties a layout, its handlers and a dataset to the page cache and drives the generator that fills
// it. startGeneration() prepares a run and generateFor() steps it; generate() simply repeats
// slices until done. The generator exists only during a run, and its presence decides where
// field() and pageNumber() get their answers.
Report::Report(Layout layout) : layout_(std::move(layout)) {
    cache_.clear(layout_.page);
    bool ok = false;
    const long long megabytes = qEnvironmentVariableIntValue("KORVA_REPORT_PAGE_MEMORY_MB", &ok);
    // The shift turns megabytes into bytes: 64 becomes 67108864.
    if (ok && megabytes > 0)
        cache_.setMemoryBudget(static_cast<std::size_t>(megabytes) << 20);
}

Report::~Report() = default;

Component& Report::component(const QString& name) {
    for (Band& b : layout_.bands)
        for (Component& c : b.components)
            if (c.name == name)
                return c;
    throw ReportError(QStringLiteral("Report component '%1' not found").arg(name));
}

Band& Report::band(const QString& name) {
    for (Band& b : layout_.bands)
        if (b.name == name)
            return b;
    throw ReportError(QStringLiteral("Report band '%1' not found").arg(name));
}

void Report::setBeforePrint(const QString& bandName, std::function<void()> handler) {
    band(bandName).beforePrint = std::move(handler);
}

void Report::setAfterPrint(const QString& bandName, std::function<void()> handler) {
    band(bandName).afterPrint = std::move(handler);
}

rtl::Variant Report::field(const QString& name) const {
    if (generator_)
        return generator_->field(name);
    if (!dataset_)
        throw ReportError(QStringLiteral("The report has no dataset"));
    return dataset_->field(name);
}

int Report::pageNumber() const {
    return generator_ ? generator_->pageNumber() : 0;
}

void Report::generate() {
    startGeneration();
    while (!generateFor(1000)) {
    }
}

void Report::startGeneration() {
    if (!dataset_)
        throw ReportError(QStringLiteral("The report has no dataset"));
    generator_.reset();
    cache_.clear(layout_.page);
    // Runs while there is no generator, so field() in this handler reads the dataset directly and
    // pageNumber() is 0. If it throws, no run has started.
    if (beforeGenerate_)
        beforeGenerate_();
    generator_ = std::make_unique<Generator>(*this);
}

void Report::cancelGeneration() {
    generator_.reset();
}

bool Report::generateFor(int milliseconds) {
    // Returning true with no run under way ends a caller's loop after a cancel.
    if (!generator_)
        return true;
    QElapsedTimer clock;
    clock.start();
    try {
        bool done = false;
        // The test comes after the step, so even a slice of 0 milliseconds makes progress.
        do {
            done = generator_->step();
        } while (!done && clock.elapsed() < milliseconds);
        if (done)
            generator_.reset();
        return done;
    } catch (...) {
        generator_.reset();
        throw;
    }
}

} // namespace korva::report
