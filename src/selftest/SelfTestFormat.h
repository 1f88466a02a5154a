#pragma once

#include "model/HistoryEntry.h"
#include "model/RunState.h"
#include "selftest/SelfTestProbes.h"
#include "shell/StatusItem.h"

#include <QList>
#include <QMenu>
#include <QString>
#include <QStringList>

// How the self-test writes values into its findings.
namespace SelfTest {

QString phaseName(Phase phase);
QString modeName(GuardMode mode);
QString reasonName(FinishReason reason);
// ["A", "B"], sorted; [] when empty.
QString heldText(const HeldTypes& held);
// (shown: true, icon: "coffee", title: " 0:30")
QString statusText(const StatusItem::Status& status);
// The newest entry's reason: Optional("user"), or nil without an entry or a reason.
QString newestReasonText(const QList<HistoryEntry>& history);
// None without findings; else the findings joined by "／".
Detail joined(const QStringList& findings);

} // namespace SelfTest
