#pragma once

#include <QString>

#include <functional>

// One line a diagnostic, to the system log (and standard error, which the desktop session keeps).
namespace SystemLog {

void write(const QString& line);

// Tests capture the lines instead of sending them to the machine's log.
using Sink = std::function<void(const QString&)>;
void setSinkForTesting(Sink sink);

} // namespace SystemLog
