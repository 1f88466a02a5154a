#pragma once

#include <QString>
#include <QUuid>

class QWidget;
class SampleRecorder;

// One graph window per run, made on first use and kept (closing only hides it) for the life of
// the process. Main thread only.
namespace GraphWindows {

// The window of the run, made with `title` on the live samples of `recorder` when there is none
// yet; a later title or recorder is ignored.
QWidget* makeWindow(SampleRecorder& recorder, const QUuid& id, const QString& title);
// Brings the run's window to the front and activates it.
void show(SampleRecorder& recorder, const QUuid& id, const QString& title);
// The windows made so far.
qsizetype count();

} // namespace GraphWindows
