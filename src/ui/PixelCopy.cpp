/*
 * Judges from a painter's engine, transform, opacity and composition mode whether images land on
 * its target unchanged, and reads that target's pixel format.
 */
#include "ui/PixelCopy.h"

#include <QPaintEngine>
#include <QPainter>

#include <cmath>

namespace {

bool whole(qreal value)
{
    return value == std::floor(value);
}

} // namespace

bool PixelCopy::possible(QPainter& painter)
{
    const QPaintEngine* engine = painter.paintEngine();
    if (!engine || engine->type() != QPaintEngine::Raster || !engine->paintDevice() ||
        engine->paintDevice()->devType() != QInternal::Image)
        return false;
    const QTransform transform = painter.deviceTransform();
    // Only identity and plain shifts pass, and a shift of 0.5 fails whole().
    return transform.type() <= QTransform::TxTranslate && whole(transform.dx()) && whole(transform.dy()) &&
           painter.opacity() == 1 && painter.compositionMode() == QPainter::CompositionMode_SourceOver;
}

QImage::Format PixelCopy::format(QPainter& painter)
{
    // The cast holds only because possible() has found an image as the device.
    return static_cast<const QImage*>(painter.paintEngine()->paintDevice())->format();
}
