// The demo company's logo: a small Windows bitmap drawn in code.
#pragma once

#include <QByteArray>

namespace korva::suitedb::demo {

/// A 24-bit BMP file ("BM" header) of width × height pixels: a navy band on the left with a
/// white diamond, and a light band below on white.
QByteArray makeLogoBitmap(int width = 160, int height = 48);

} // namespace korva::suitedb::demo
