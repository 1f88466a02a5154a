/*
 * Supplies one process-wide sink for run notices, which passes desktop notices to the shared
 * Notifier and phone notices to the shared PushSender.
 */
#include "engine/RunNotices.h"

#include "services/Notifier.h"
#include "services/PushSender.h"

namespace {

class SystemRunNotices : public RunNotices {
public:
    void toMac(const QString& body, const QString& category) override { Notifier::shared().send(body, category); }
    void toPhone(const QString& topic, const QString& title, const QString& body, int priority) override
    {
        PushSender::shared().send(topic, title, body, priority);
    }
};

} // namespace

RunNotices& RunNotices::system()
{
    // Constructed on the first call; later calls return the same object.
    static SystemRunNotices notices;
    return notices;
}
