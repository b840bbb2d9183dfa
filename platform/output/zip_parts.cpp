// A zip's parts read back whole: a library that lost a write to a part's scratch file still
// zips what it has, under a correct checksum; only the part's own end tells it is cut short.
#include "platform/output/zip_parts.h"

#include <QByteArray>
#include <QFile>
#include <zlib.h>

#include <cstdint>

namespace korva::output {

namespace {

// Zip numbers are little-endian: the bytes 34 12 (hex) give 0x1234. Going through uint8_t matters
// where char is signed, as a byte like 0xFF would otherwise spread ones over the upper bits.
std::uint32_t le16(const char* p) {
    return static_cast<std::uint8_t>(p[0]) |
           static_cast<std::uint32_t>(static_cast<std::uint8_t>(p[1])) << 8;
}

std::uint32_t le32(const char* p) {
    return le16(p) | le16(p + 2) << 16;
}

// The name of the root element: the first tag that is not a declaration, comment or directive.
QByteArray rootName(const QByteArray& head) {
    qsizetype at = 0;
    while ((at = head.indexOf('<', at)) >= 0) {
        // A '<' as the very last byte yields an empty name, which wholeXml takes as not whole.
        const char next = at + 1 < head.size() ? head[at + 1] : '\0';
        if (next != '?' && next != '!') {
            qsizetype end = at + 1;
            while (end < head.size() && head[end] != ' ' && head[end] != '>' && head[end] != '/' &&
                   head[end] != '\r' && head[end] != '\n' && head[end] != '\t')
                ++end;
            // A namespace prefix stays in the name, as the closing tag repeats it.
            return head.mid(at + 1, end - at - 1);
        }
        ++at;
    }
    return {};
}

bool wholeXml(const QByteArray& head, QByteArray tail) {
    const QByteArray root = rootName(head);
    if (root.isEmpty())
        return false;
    // Line breaks after the closing tag are allowed.
    tail = tail.trimmed();
    // A sheet cut off right after an inner "/>" ends the same way as an empty root; more than
    // three '<' in its head give it away.
    return tail.endsWith("</" + root + ">") ||
           (tail.endsWith("/>") && head.count('<') <= 3); // an empty root element
}

} // namespace

QString damagedZipPart(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return file.errorString();
    // A file shorter than this is read from its start.
    const qint64 size = file.size();
    // The end record: 22 bytes, after at most 64 KiB of comment.
    const qint64 tailStart = std::max<qint64>(0, size - (22 + 65535));
    file.seek(tailStart);
    const QByteArray tail = file.read(size - tailStart);
    // The last match counts, since packed data can contain the same four bytes by chance. The 22
    // bytes must all be there before the fields are read.
    const qsizetype end = tail.lastIndexOf(QByteArrayView("PK\x05\x06", 4));
    if (end < 0 || end + 22 > tail.size())
        return QStringLiteral("no central directory");
    const char* record = tail.constData() + end;
    const std::uint32_t entries = le16(record + 10);
    // Held in 64 bits so that the sum below cannot wrap around.
    const qint64 directorySize = le32(record + 12);
    const qint64 directoryAt = le32(record + 16);
    if (directoryAt + directorySize > size)
        return QStringLiteral("the central directory lies outside the file");
    file.seek(directoryAt);
    const QByteArray directory = file.read(directorySize);
    qsizetype at = 0;
    for (std::uint32_t n = 0; n < entries; ++n) {
        // The 46 fixed bytes of an entry must lie inside the directory before a field of it is
        // read.
        if (at + 46 > directory.size() || le32(directory.constData() + at) != 0x02014b50)
            return QStringLiteral("a damaged central directory");
        const char* e = directory.constData() + at;
        const std::uint32_t method = le16(e + 10);
        const std::uint32_t crc = le32(e + 16);
        const qint64 packed = le32(e + 20);
        const qint64 unpacked = le32(e + 24);
        const std::uint32_t nameSize = le16(e + 28);
        const qint64 local = le32(e + 42);
        const QByteArray name = directory.mid(at + 46, nameSize);
        // Moves to the next entry before anything can skip this one; `e` still points at the
        // current entry. "[Content_Types].xml" has 19 characters, so without extra field and
        // comment the next entry is 65 bytes on.
        at += 46 + nameSize + le16(e + 30) + le16(e + 32);
        const QString part = QString::fromUtf8(name);
        // Sizes past 4 GiB live in a ZIP64 field this check does not read.
        if (packed == 0xFFFFFFFF || unpacked == 0xFFFFFFFF || local == 0xFFFFFFFF)
            continue;
        // The part's data follows its local header.
        file.seek(local);
        const QByteArray header = file.read(30);
        if (header.size() != 30 || le32(header.constData()) != 0x04034b50)
            return part + QStringLiteral(": no local header");
        // The local header has its own name and extra lengths, which may differ from the
        // directory's, so the data's start is reckoned from these.
        file.seek(local + 30 + le16(header.constData() + 26) + le16(header.constData() + 28));
        if (method != 0 && method != 8)
            continue; // a method this check does not read: the library writes none
        z_stream z{};
        // Negative window bits mean raw deflate data, without the zlib header that zip files leave
        // out.
        if (method == 8 && inflateInit2(&z, -MAX_WBITS) != Z_OK)
            return QStringLiteral("no memory to read the file back");
        const bool xml = name.endsWith(".xml") || name.endsWith(".rels");
        QByteArray head, last;
        qint64 left = packed, produced = 0;
        uLong sum = crc32(0, nullptr, 0);
        int rc = Z_OK;
        QByteArray in, out(64 * 1024, '\0');
        // Receives the unpacked bytes piece by piece, so a part is never held whole. For XML it
        // keeps the first 1024 and last 256 bytes; joining `last` with the new piece before
        // cutting keeps a closing tag that straddles two pieces.
        const auto take = [&](const char* data, qint64 count) {
            produced += count;
            sum = crc32(sum, reinterpret_cast<const Bytef*>(data), static_cast<uInt>(count));
            if (!xml)
                return;
            if (head.size() < 1024)
                head += QByteArray(data, std::min<qint64>(count, 1024 - head.size()));
            last = (last + QByteArray(data, count)).right(256);
        };
        while (left > 0 && rc != Z_STREAM_END) {
            in = file.read(std::min<qint64>(left, 64 * 1024));
            // The file ends before the part does; the comparisons after the loop report it.
            if (in.isEmpty())
                break;
            left -= in.size();
            if (method == 0) {
                take(in.constData(), in.size());
                continue;
            }
            z.next_in = reinterpret_cast<Bytef*>(in.data());
            z.avail_in = static_cast<uInt>(in.size());
            // A full output buffer may mean that more is waiting from the same input, so inflate
            // runs again until it leaves room.
            do {
                z.next_out = reinterpret_cast<Bytef*>(out.data());
                z.avail_out = static_cast<uInt>(out.size());
                rc = inflate(&z, Z_NO_FLUSH);
                // Z_BUF_ERROR only says that no progress was possible, as when the input ran out
                // just as the buffer filled. The next read carries on from there.
                if (rc != Z_OK && rc != Z_STREAM_END && rc != Z_BUF_ERROR)
                    break;
                take(out.constData(), out.size() - z.avail_out);
            } while (z.avail_out == 0 && rc != Z_STREAM_END);
            if (rc != Z_OK && rc != Z_STREAM_END && rc != Z_BUF_ERROR)
                break;
        }
        // Nothing returns between inflateInit2 and here, so zlib's memory is released on each
        // path.
        if (method == 8)
            inflateEnd(&z);
        // Stored data has no end mark of its own, so only a deflated part must have reached
        // Z_STREAM_END.
        if ((method == 8 && rc != Z_STREAM_END) || produced != unpacked || sum != crc)
            return part + QStringLiteral(": does not read back as it was written");
        if (xml && !wholeXml(head, last))
            return part + QStringLiteral(": cut short");
    }
    return {};
}

} // namespace korva::output
