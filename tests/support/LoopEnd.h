#pragma once

#include <QCoreApplication>
#include <QTimer>

#include <functional>

// What the application's own loop ends with when `act` runs in it: an act that ends the application
// quits the loop at once, else the loop runs on until it is told to end with `stillRunning`.
namespace LoopEnd {

inline constexpr int stillRunning = 7;

inline int after(const std::function<void()>& act)
{
    QTimer::singleShot(0, qApp, act);
    QTimer::singleShot(1500, qApp, [] { QCoreApplication::exit(stillRunning); });
    return QCoreApplication::exec();
}

} // namespace LoopEnd
