/*
 * Draws a live window into an image, prints its state and writes the picture as PNG. capture()
 * runs the steps in order and returns the exit status for the process, while its lines on standard
 * output tell a waiting script how far it got.
 */
#include "snapshot/SnapshotCapture.h"

#include "ui/AppearanceState.h"

#include <QApplication>
#include <QFile>
#include <QLayout>
#include <QPainter>
#include <QWidget>

#include <cstdio>

namespace {

const char* phaseName(Phase phase)
{
    switch (phase) {
    case Phase::running:
        return "running";
    case Phase::finished:
        return "finished";
    // Leaves the switch for the shared return, which a value outside the enum also reaches.
    // Without a default label the compiler can warn about a phase added later.
    case Phase::setup:
        break;
    }
    return "setup";
}

const char* modeName(GuardMode mode)
{
    switch (mode) {
    case GuardMode::infinite:
        return "infinite";
    case GuardMode::watch:
        return "watch";
    case GuardMode::timer:
        break;
    }
    return "timer";
}

void printLine(const QString& line)
{
    std::fputs((line + QLatin1Char('\n')).toUtf8().constData(), stdout);
    // Standard output is buffered when it goes to a pipe; the reader gets each line at once.
    std::fflush(stdout);
}

} // namespace

QImage SnapshotCapture::render(QWidget* window)
{
    if (!window)
        return {};
    window->ensurePolished();
    // Applies a pending layout now, so that the size read next is settled.
    if (QLayout* layout = window->layout())
        layout->activate();
    const QSize size = window->size();
    if (size.isEmpty())
        return {};
    // At ratio 2 a 400x300 window gives 800x600 pixels; the ratio set on the image lets the
    // painter keep working in window coordinates.
    const qreal ratio = window->devicePixelRatioF();
    QImage image(size * ratio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    // Where the views draw nothing, the window colour shows instead of transparency.
    image.fill(AppearanceState::palette(AppearanceState::shared().appearance()).color(QPalette::Window));
    QPainter painter(&image);
    // Without DrawWindowBackground the window's own background is left out and the fill stays
    // visible.
    window->render(&painter, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

QString SnapshotCapture::stateLine(const AppModel& model, const QWidget* window)
{
    // The window's own size: the frame the desktop adds differs from one window manager to another.
    const QSize frame = window->size();
    return QStringLiteral("state: phase=%1 mode=%2 choice=%3 lid=%4 window=%5x%6")
        .arg(QLatin1String(phaseName(model.phase())), QLatin1String(modeName(model.mode())), model.choice(),
             model.lidGuard() ? QStringLiteral("true") : QStringLiteral("false"))
        .arg(frame.width())
        .arg(frame.height());
}

int SnapshotCapture::capture(const AppModel& model, QWidget* window, const QString& path)
{
    const QImage image = render(window);
    if (image.isNull()) {
        printLine(QStringLiteral("snapshot failed"));
        return 1;
    }
    printLine(stateLine(model, window));
    // An image that cannot be encoded or written is a failure, never reported as taken.
    if (!image.save(path, "PNG")) {
        printLine(QStringLiteral("snapshot failed"));
        return 1;
    }
    // These are the image's pixels, at ratio 2 twice the size in the state line.
    printLine(QStringLiteral("snapshot: %1 %2x%3").arg(path).arg(image.width()).arg(image.height()));
    return 0;
}
