/*
 * Gives each line to the sink if one is set, otherwise to syslog and standard error.
 */
#include "platform/SystemLog.h"

#include <cstdio>
#include <mutex>
#include <syslog.h>

namespace {

std::mutex& sinkMutex()
{
    static std::mutex m;
    return m;
}

SystemLog::Sink& sink()
{
    static SystemLog::Sink s;
    return s;
}

} // namespace

namespace SystemLog {

void write(const QString& line)
{
    {
        // The sink runs under this lock, so it must not call write() itself.
        std::lock_guard lock(sinkMutex());
        if (sink()) {
            sink()(line);
            return;
        }
    }
    const QByteArray utf8 = line.toUtf8();
    // Passed as an argument, not as the format, so a "%" in the line stays literal.
    syslog(LOG_USER | LOG_NOTICE, "%s", utf8.constData());
    std::fprintf(stderr, "%s\n", utf8.constData());
}

void setSinkForTesting(Sink s)
{
    std::lock_guard lock(sinkMutex());
    sink() = std::move(s);
}

} // namespace SystemLog
