/*
 * Ties the dismissal of the permissions sheet to a stamp, so it counts only while version and path
 * stay the same.
 */
#include "shell/Onboarding.h"

#include "model/AppInfo.h"
#include "model/Snapshot.h"
#include "platform/AppBundle.h"
#include "platform/UserDefaults.h"
#include "services/LoginItem.h"
#include "services/Notifier.h"

namespace Onboarding {

QString stamp()
{
    return AppInfo::version() + QLatin1Char('|') + AppBundle::path();
}

bool dismissedHere()
{
    // With nothing stored the value is an empty string, which cannot equal a stamp containing "|".
    return UserDefaults::open()->value(dismissedKey).toString() == stamp();
}

bool needsAttention(const Notifier& notifier, const LoginItem& login)
{
    return notifier.status() == Notifier::Status::notAsked || login.needsApproval();
}

void markDismissed()
{
    if (Snapshot::isRequested())
        return;
    UserDefaults::open()->setValue(dismissedKey, stamp());
}

} // namespace Onboarding
