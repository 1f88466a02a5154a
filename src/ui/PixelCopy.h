#pragma once

#include <QImage>

class QPainter;

// Whether a painter takes images pixel for pixel: a raster painter on an image that maps whole
// pixels to whole pixels, at full opacity. There an image kept of what was painted once is copied
// and gives exactly what painting it anew gives.
namespace PixelCopy {

bool possible(QPainter& painter);
// The format of the image a painter paints on; only where possible().
QImage::Format format(QPainter& painter);

} // namespace PixelCopy
