/*
 * Asks a service to open its settings and raises an alert when that returns false, so callers have
 * no result to check.
 */
#include "views/OutsideSettings.h"

#include "services/LoginItem.h"
#include "services/Notifier.h"
#include "ui/Alerts.h"

namespace OutsideSettings {

void openNotifications(Notifier& notifier)
{
    if (!notifier.openSettings())
        Alerts::notificationSettingsNotOpened();
}

void openLoginItems()
{
    if (!LoginItem::openSettings())
        Alerts::folderNotOpened(LoginItem::settingsFolder());
}

} // namespace OutsideSettings
