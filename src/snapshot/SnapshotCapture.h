#pragma once

#include "engine/AppModel.h"

#include <QImage>
#include <QString>

class QWidget;

// Draws a window's content over the window colour of the appearance and writes it as PNG.
namespace SnapshotCapture {

// The window's content at the screen's pixel ratio; a null image when there is nothing to draw.
QImage render(QWidget* window);
// The state line: phase, mode, choice, lid switch and the window's size in points.
QString stateLine(const AppModel& model, const QWidget* window);
// Renders, prints and writes; the exit status (0 after a capture, 1 after "snapshot failed").
int capture(const AppModel& model, QWidget* window, const QString& path);

} // namespace SnapshotCapture
