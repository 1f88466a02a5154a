#include "ui/DirectPaint.h"

#include <QPainter>
#include <QPixmap>

#include <gtest/gtest.h>

namespace {

// A little picture with a pixel of its own in every place, so that a copy from the wrong place shows.
QImage pattern(QSize size, QImage::Format format)
{
    QImage image(size, format);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            image.setPixel(x, y, qRgb(40 + 9 * x, 30 + 11 * y, 200));
    return image;
}

} // namespace

// Only a plain image of 32-bit pixels, not scaled and not shared, is written straight.
TEST(DirectPaintTest, OnlyAPlainUnsharedImageIsWrittenStraight)
{
    QImage plain(8, 8, QImage::Format_RGB32);
    EXPECT_TRUE(DirectPaint::of(&plain, QPoint(), nullptr));
    QImage premultiplied(8, 8, QImage::Format_ARGB32_Premultiplied);
    EXPECT_TRUE(DirectPaint::of(&premultiplied, QPoint(), nullptr));

    EXPECT_FALSE(DirectPaint::of(nullptr, QPoint(), nullptr));
    QImage narrow(8, 8, QImage::Format_RGB16);
    EXPECT_FALSE(DirectPaint::of(&narrow, QPoint(), nullptr));
    QImage straight(8, 8, QImage::Format_ARGB32);
    EXPECT_FALSE(DirectPaint::of(&straight, QPoint(), nullptr));
    QImage scaled(16, 16, QImage::Format_RGB32);
    scaled.setDevicePixelRatio(2);
    EXPECT_FALSE(DirectPaint::of(&scaled, QPoint(), nullptr));
    QImage shared(8, 8, QImage::Format_RGB32);
    const QImage copy = shared;
    EXPECT_FALSE(DirectPaint::of(&shared, QPoint(), nullptr));
    QPixmap pixmap(8, 8);
    EXPECT_FALSE(DirectPaint::of(&pixmap, QPoint(), nullptr));
    QImage other(8, 8, QImage::Format_RGB32);
    QPainter painter(&other);
    EXPECT_FALSE(DirectPaint::of(&plain, QPoint(), &painter));
}

// Written at the widget's place in the image, cut at the image's edges: what a painter of the
// widget, translated by the opposite of the redirection's offset, paints.
TEST(DirectPaintTest, CopiesAndFillsGiveWhatAPainterGives)
{
    for (const QImage::Format format : {QImage::Format_RGB32, QImage::Format_ARGB32_Premultiplied}) {
        const QImage source = pattern(QSize(9, 7), format);
        // The widget at (5, 3) of the window, and one reaching past the window's top left.
        for (const QPoint offset : {QPoint(-5, -3), QPoint(4, 2)}) {
            SCOPED_TRACE(offset.x());
            QImage direct(20, 14, format);
            direct.fill(Qt::white);
            QImage painted = direct.copy();
            std::optional<DirectPaint> target = DirectPaint::of(&direct, offset, nullptr);
            ASSERT_TRUE(target);
            EXPECT_EQ(target->format(), format);
            target->drawImage(QPoint(2, 1), source, QRect(1, 2, 6, 4));
            target->drawImage(QPoint(12, 9), source, QRect(0, 0, 9, 7)); // past the right and bottom
            target->fillRect(QRect(-2, 8, 5, 3), QColor(10, 120, 30));
            target->fillRect(QRect(0, 0, 0, 5), Qt::black); // empty

            QPainter painter(&painted);
            painter.translate(-offset);
            painter.drawImage(QPoint(2, 1), source, QRect(1, 2, 6, 4));
            painter.drawImage(QPoint(12, 9), source, QRect(0, 0, 9, 7));
            painter.fillRect(QRect(-2, 8, 5, 3), QColor(10, 120, 30));
            painter.end();
            EXPECT_EQ(direct, painted);
        }
    }
}
