/*
 * Forwards each question of the run controller unchanged to the matching function of Alerts and
 * returns its answer.
 */
#include "ui/DialogRunAlerts.h"

#include "ui/Alerts.h"

void DialogRunAlerts::info(const QString& title, const QString& text)
{
    Alerts::info(title, text);
}

bool DialogRunAlerts::confirmStopOther(const LockInfo& info)
{
    return Alerts::confirmStopOther(info);
}

bool DialogRunAlerts::askContinueWithoutLid(const QString& detail, const std::optional<QString>& reason)
{
    return Alerts::askContinueWithoutLid(detail, reason);
}

DialogRunAlerts& DialogRunAlerts::shared()
{
    // Built on the first call and kept until the program ends.
    static DialogRunAlerts alerts;
    return alerts;
}
