#pragma once

#include "selftest/Async.h"

#include <QByteArray>
#include <QString>

#include <optional>
#include <set>

class QAction;
class QMenu;
class QWidget;

// What the self-test measures and reads of the running application: memory, held power
// assertions, menu items and screens rendered off screen.
namespace SelfTest {

// None: passed; a text: why not.
using Detail = std::optional<QString>;
// Assertion type names, in ascending order.
using HeldTypes = std::set<QString>;

const HeldTypes& allTypes();    // all three: the display kept on
const HeldTypes& systemTypes(); // the two that keep the system awake

// (RssAnon + VmSwap) of a /proc/<pid>/status text in megabytes; -1 without RssAnon.
double footprintFrom(const QByteArray& status);
double footprintMB();
// After a second's wait and a release of the allocator's free memory.
Async<double> settledFootprintMB();

// The types that the lines of `pmset -g assertions` show for this process under our name.
HeldTypes assertionTypesFrom(const QString& output, qint64 pid);
// Asks the application folder's own pmset now.
HeldTypes assertionTypes();

// The first top-level item whose title reads `title` as the menus build titles; none without one.
QAction* item(QMenu* menu, const QString& title);
// Triggers that item; false when there is none.
bool perform(QMenu* menu, const QString& title);

// Lays the widget out at the main window's width, takes the size it asks for and renders it once
// into an image that is never shown.
Detail renderOnce(QWidget& view);

} // namespace SelfTest
