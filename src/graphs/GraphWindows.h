#pragma once

#include <QString>
#include <QUuid>

class QWidget;

// One graph window per run, made on first use and kept (closing only hides it) for the life of
// the process. Main thread only.
namespace GraphWindows {

// The window of the run, made with `title` when there is none yet; a later title is ignored.
QWidget* makeWindow(const QUuid& id, const QString& title);
// Brings the run's window to the front and activates it.
void show(const QUuid& id, const QString& title);
// The windows made so far.
qsizetype count();

} // namespace GraphWindows
