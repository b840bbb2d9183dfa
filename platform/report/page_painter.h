// Draws one cached page onto any QPainter (screen, printer, PDF, image).
#pragma once

#include "platform/report/page_cache.h"

class QPainter;

namespace korva::report {

/// Draws page `index` of `cache` with its top left corner at the painter's origin, at
/// `dotsPerMm` device pixels per millimetre. Fonts are sized for the painter's device, so a
/// text keeps its size in millimetres whatever the device's resolution.
void drawPage(QPainter& painter, const PageCache& cache, int index, double dotsPerMm);

} // namespace korva::report
