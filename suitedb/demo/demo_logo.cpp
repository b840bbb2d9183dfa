// The demo company's logo: a small Windows bitmap drawn in code.
#include "suitedb/demo/demo_logo.h"

#include <cstdint>
#include <cstdlib>

namespace korva::suitedb::demo {

namespace {

// Builds the bitmap byte by byte in memory. put16 and put32 append header fields low byte first,
// as BMP requires, and makeLogoBitmap writes the headers, then the pixel rows. Fields must be
// appended in file order, since nothing is patched afterwards.
void put16(QByteArray& out, std::uint16_t v) {
    out.append(static_cast<char>(v & 0xFF));
    out.append(static_cast<char>(v >> 8));
}

void put32(QByteArray& out, std::uint32_t v) {
    for (int shift = 0; shift < 32; shift += 8)
        out.append(static_cast<char>((v >> shift) & 0xFF));
}

} // namespace

QByteArray makeLogoBitmap(int width, int height) {
    // Width 160 gives 480 bytes and no padding; width 5 gives 15, rounded up to 16.
    const int rowBytes = (width * 3 + 3) & ~3; // rows are padded to 4 bytes
    const auto imageBytes = static_cast<std::uint32_t>(rowBytes * height);
    QByteArray out;
    out.append("BM");
    // 54 is the 14-byte file header plus the 40-byte info header, so it is also the offset of the
    // pixels.
    put32(out, 54 + imageBytes);
    put32(out, 0);
    put32(out, 54);
    put32(out, 40); // BITMAPINFOHEADER
    put32(out, static_cast<std::uint32_t>(width));
    put32(out, static_cast<std::uint32_t>(height));
    put16(out, 1);
    put16(out, 24);
    put32(out, 0);
    put32(out, imageBytes);
    put32(out, 2835); // 72 dpi
    put32(out, 2835);
    put32(out, 0);
    put32(out, 0);
    const int band = height;                // the navy square on the left
    for (int y = height - 1; y >= 0; --y) { // bottom-up rows
        QByteArray row;
        for (int x = 0; x < width; ++x) {
            std::uint8_t r = 255, g = 255, b = 255;
            if (x < band) {
                // At height 48 the centre is (24, 24) and the limit 16, so the diamond reaches 15
                // pixels each way.
                const bool diamond = std::abs(x - band / 2) + std::abs(y - height / 2) < height / 3;
                if (!diamond) {
                    r = 0;
                    g = 32;
                    b = 96;
                }
            } else if (y > height * 2 / 3) {
                r = 200;
                g = 215;
                b = 235;
            }
            // BMP stores blue first.
            row.append(static_cast<char>(b));
            row.append(static_cast<char>(g));
            row.append(static_cast<char>(r));
        }
        row.append(QByteArray(rowBytes - width * 3, '\0'));
        out.append(row);
    }
    return out;
}

} // namespace korva::suitedb::demo
