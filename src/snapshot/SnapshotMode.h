#pragma once

#include "model/Snapshot.h"

#include <QDateTime>
#include <QString>

#include <optional>

class AppDelegate;
class QWidget;

// The snapshot mode: the environment chooses a screen and fakes what it shows; after a delay the
// window is drawn into a PNG file, two lines go to standard output and the process ends.
namespace Snapshot {

// The PNG file's path: the value of TAVREL_SNAPSHOT.
std::optional<QString> outputPath();
// The status item's image beside it: every ".png" of the path becomes "-menubar.png".
QString menubarPath(const QString& path);

// Moves the window out of sight and brings it up (made active only with TAVREL_SNAPSHOT_FRONT=1).
void placeOffscreen(QWidget* window);
// Fakes the state, prepares the window to capture and schedules the capture; returns at once.
void runIfRequested(AppDelegate& app);

// The running phase's times around `now`: TAVREL_SNAPSHOT_REMAINING seconds left of a one-hour run,
// idle for TAVREL_SNAPSHOT_IDLE seconds.
struct RunningTimes {
    QDateTime start;
    QDateTime end;
    std::optional<QDateTime> idleSince;
};
RunningTimes runningTimes(const QDateTime& now);

// The delays before the capture and before the status item's capture, in milliseconds.
int captureDelayMs();
int statusItemDelayMs();

} // namespace Snapshot
