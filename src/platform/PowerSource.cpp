#include "platform/PowerSource.h"

#include "platform/SysfsPowerSource.h"

#include <QCoreApplication>
#include <QThread>

#include <atomic>

namespace {

std::atomic<PowerSource*> replacement{nullptr};

// Made on first use from any thread (the sample recorder reads power on its own queue); its change
// polling belongs to the main thread. Kept for the life of the process.
PowerSource& defaultSource()
{
    static PowerSource* const source = [] {
        auto* s = new SysfsPowerSource();
        if (QCoreApplication* app = QCoreApplication::instance(); app && s->thread() != app->thread())
            s->moveToThread(app->thread());
        return s;
    }();
    return *source;
}

} // namespace

PowerSource& PowerSource::shared()
{
    if (PowerSource* s = replacement.load())
        return *s;
    return defaultSource();
}

void PowerSource::setShared(PowerSource* source)
{
    replacement.store(source);
}
