// Page cache bookkeeping and text resolution.
#include "platform/report/page_cache.h"

#include "platform/output/output_error.h"
#include "platform/output/output_file.h"
#include "platform/report/report_error.h"

#include <QDir>
#include <QFile>
#include <QStringList>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <type_traits>
#include <unistd.h>

namespace korva::report {

// Keeps finished pages in memory up to a byte budget and moves the oldest to one temporary file.
// addPage() and setMemoryBudget() spill from the front through spillOldest(), which leaves each
// entry the offset and lengths that page() needs to rebuild it. Pages read back wait in a short
// list ordered by last use. Fonts and pictures sit in shared tables that items refer to by index,
// so clear() must drop tables and pages together.
static_assert(std::is_trivially_copyable_v<PageItem>, "pages go to the file as raw items");

namespace {

constexpr std::size_t readBackPages = 8;

// An unnamed file in the temporary folder: only this process can reach it, and it goes when
// closed, even if the process is killed.
int openSpillFile() {
    const QByteArray folder = QFile::encodeName(QDir::tempPath());
    int fd = ::open(folder.constData(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (fd < 0) {
        // A file system without unnamed files: a named one, unlinked at once.
        QByteArray name = folder + "/.korva-pages.XXXXXX";
        // mkostemp writes the name it chose into this buffer, which is why the unlink below uses
        // the same variable.
        fd = ::mkostemp(name.data(), O_CLOEXEC);
        if (fd >= 0)
            ::unlink(name.constData());
    }
    if (fd < 0)
        throw ReportError(QStringLiteral("Cannot make the report's page file in %1: %2")
                              .arg(QDir::tempPath(), QString::fromLocal8Bit(std::strerror(errno))));
    return fd;
}

void writeAll(int fd, const void* data, std::size_t size, std::int64_t at) {
    // The offset is captured by reference so that after a partial write the next call goes on
    // where the last one stopped; pwrite does not move a file position by itself.
    const output::WriteCall call = [fd, &at](const char* bytes, std::size_t count) {
        const ssize_t n = ::pwrite(fd, bytes, count, at);
        if (n > 0)
            at += n;
        return n;
    };
    if (const int error = output::writeFully(call, static_cast<const char*>(data), size))
        throw ReportError(QStringLiteral("Cannot write the report's page file: %1")
                              .arg(output::systemReason(error)));
}

void readAll(int fd, void* data, std::size_t size, std::int64_t at) {
    char* p = static_cast<char*>(data);
    while (size > 0) {
        const ssize_t n = ::pread(fd, p, size, at);
        if (n < 0 && errno == EINTR)
            continue;
        // A result of 0 means the file ended before all bytes arrived. That sets no errno, so it
        // is reported as EIO.
        if (n <= 0)
            throw ReportError(QStringLiteral("Cannot read the report's page file: %1")
                                  .arg(QString::fromLocal8Bit(std::strerror(n < 0 ? errno : EIO))));
        p += n;
        at += n;
        size -= static_cast<std::size_t>(n);
    }
}

} // namespace

PageCache::PageCache() = default;

PageCache::~PageCache() {
    if (file_ >= 0)
        ::close(file_);
}

void PageCache::clear(const PageSettings& settings) {
    settings_ = settings;
    pages_.clear();
    readBack_.clear();
    fonts_.clear();
    pictures_.clear();
    complete_ = false;
    residentBytes_ = 0;
    nextToSpill_ = 0;
    spilled_ = 0;
    fileEnd_ = 0;
    // An emptied file is kept for the next generation. If it cannot be emptied, closing it and
    // storing -1 makes spillOldest() open another.
    if (file_ >= 0 && ::ftruncate(file_, 0) != 0) {
        ::close(file_); // a fresh file next time
        file_ = -1;
    }
}

void PageCache::setMemoryBudget(std::size_t bytes) {
    budget_ = bytes;
    // The + 1 keeps the last page out of reach, so a single page larger than the budget stays in
    // memory.
    while (residentBytes_ > budget_ && nextToSpill_ + 1 < pages_.size())
        spillOldest();
}

// Counts capacity, not size, because spare room takes memory too. A page must measure the same
// when added and when spilled, or residentBytes_ would drift.
std::size_t PageCache::bytesOf(const Page& page) {
    return sizeof(Page) + page.items.capacity() * sizeof(PageItem) +
           static_cast<std::size_t>(page.texts.capacity()) * sizeof(QChar);
}

void PageCache::addPage(Page page) {
    Entry entry;
    entry.number = page.number;
    // Measured before the move, which takes the buffers out of `page`.
    residentBytes_ += bytesOf(page);
    entry.resident = std::make_unique<Page>(std::move(page));
    pages_.push_back(std::move(entry));
    // The newest page stays: the generator and the preview are at it.
    while (residentBytes_ > budget_ && nextToSpill_ + 1 < pages_.size())
        spillOldest();
}

void PageCache::spillOldest() {
    Entry& e = pages_[nextToSpill_++];
    if (!e.resident)
        return;
    if (file_ < 0)
        file_ = openSpillFile();
    const Page& p = *e.resident;
    // The items are followed directly by the text, with no header. With items of 40 bytes, 100
    // items and 500 characters take 4000 + 1000 bytes, so fileEnd_ moves on by 5000. It moves only
    // after both writes succeed, so a failed write leaves the page in memory and its partial bytes
    // to be overwritten.
    e.offset = fileEnd_;
    e.items = static_cast<std::uint32_t>(p.items.size());
    e.textLength = static_cast<std::uint32_t>(p.texts.size());
    const std::size_t itemBytes = p.items.size() * sizeof(PageItem);
    writeAll(file_, p.items.data(), itemBytes, fileEnd_);
    writeAll(file_, p.texts.constData(), p.texts.size() * sizeof(QChar),
             fileEnd_ + static_cast<std::int64_t>(itemBytes));
    fileEnd_ += static_cast<std::int64_t>(itemBytes + p.texts.size() * sizeof(QChar));
    residentBytes_ -= bytesOf(p);
    e.resident.reset();
    ++spilled_;
}

const Page& PageCache::page(int index) const {
    const Entry& e = pages_.at(static_cast<std::size_t>(index));
    if (e.resident)
        return *e.resident;
    for (auto it = readBack_.begin(); it != readBack_.end(); ++it)
        if (it->first == index) {
            // Splicing relinks the node without copying the page, so references handed out earlier
            // stay valid.
            readBack_.splice(readBack_.begin(), readBack_, it);
            return readBack_.front().second;
        }
    Page p;
    p.number = e.number;
    p.items.resize(e.items);
    p.texts.resize(static_cast<qsizetype>(e.textLength));
    const std::size_t itemBytes = p.items.size() * sizeof(PageItem);
    readAll(file_, p.items.data(), itemBytes, e.offset);
    readAll(file_, p.texts.data(), p.texts.size() * sizeof(QChar),
            e.offset + static_cast<std::int64_t>(itemBytes));
    readBack_.emplace_front(index, std::move(p));
    // The back holds the page unused for longest; the one just read is at the front and cannot be
    // the one dropped.
    if (readBack_.size() > readBackPages)
        readBack_.pop_back();
    return readBack_.front().second;
}

QString PageCache::text(const Page& page, const PageItem& item) const {
    QString s = page.texts.mid(item.textOffset, item.textLength);
    // Only the returned copy is changed, so the same item gives "?" during generation and the real
    // count once complete_ is set.
    if (item.pageCount)
        s.replace(QChar(1), complete_ ? QString::number(pageCount()) : QStringLiteral("?"));
    return s;
}

QStringList PageCache::texts(int pageIndex) const {
    const Page& p = page(pageIndex);
    QStringList out;
    for (const PageItem& item : p.items)
        if (item.kind == ItemKind::Text)
            out << text(p, item);
    return out;
}

std::size_t PageCache::bytesUsed() const {
    std::size_t bytes = pages_.capacity() * sizeof(Entry) + residentBytes_;
    for (const auto& [index, page] : readBack_)
        bytes += bytesOf(page);
    return bytes;
}

std::uint16_t PageCache::fontIndex(const FontSpec& font) {
    for (std::size_t i = 0; i < fonts_.size(); ++i)
        if (fonts_[i] == font)
            return static_cast<std::uint16_t>(i);
    // Indexes must fit the 16-bit field of PageItem; the highest one given out is 65534.
    if (fonts_.size() >= 0xffff)
        throw ReportError(QStringLiteral("Too many fonts in one report"));
    fonts_.push_back(font);
    return static_cast<std::uint16_t>(fonts_.size() - 1);
}

std::uint16_t PageCache::pictureIndex(const QImage& picture) {
    // Copies of a QImage that share their pixels have equal keys, so a logo repeated on every page
    // is stored once. The same file loaded twice gives two entries.
    for (std::size_t i = 0; i < pictures_.size(); ++i)
        if (pictures_[i].cacheKey() == picture.cacheKey())
            return static_cast<std::uint16_t>(i);
    if (pictures_.size() >= 0xffff)
        throw ReportError(QStringLiteral("Too many pictures in one report"));
    pictures_.push_back(picture);
    return static_cast<std::uint16_t>(pictures_.size() - 1);
}

} // namespace korva::report
