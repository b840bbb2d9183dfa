// libFuzzer target: the company logo column (an optional 8-byte graphic header, then a bitmap).
// Invariants: the header is taken off only when it states the rest's size; the image loader
// survives any bytes.
#include "session/routines.h"

#include <QImage>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray content(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const QByteArray bitmap = korva::logoBitmapBytes(content);
    if (bitmap.size() != content.size() && bitmap.size() != content.size() - 8)
        std::abort();
    if (!content.endsWith(bitmap))
        std::abort();
    QImage image;
    if (bitmap.startsWith("BM") && image.loadFromData(bitmap, "BMP") && image.isNull())
        std::abort();
    return 0;
}
