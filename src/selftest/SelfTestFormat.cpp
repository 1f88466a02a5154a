/*
 * Turns phases, modes, declarations and mark states into the short texts that the cases put into
 * their findings. The functions keep no state, and joined() makes the final verdict of a case out
 * of its collected texts.
 */
#include "selftest/SelfTestFormat.h"

namespace SelfTest {

QString phaseName(Phase phase)
{
    switch (phase) {
    case Phase::setup:
        return QStringLiteral("setup");
    case Phase::running:
        return QStringLiteral("running");
    case Phase::finished:
        return QStringLiteral("finished");
    }
    // Reached only by a value outside the enumerators. Without a default label, compilers can warn
    // when a new phase is not handled.
    return {};
}

QString modeName(GuardMode mode)
{
    switch (mode) {
    case GuardMode::timer:
        return QStringLiteral("timer");
    case GuardMode::infinite:
        return QStringLiteral("infinite");
    case GuardMode::watch:
        return QStringLiteral("watch");
    }
    return {};
}

QString reasonName(FinishReason reason)
{
    return rawValue(reason);
}

QString heldText(const HeldTypes& held)
{
    QStringList quoted;
    // Follows the set's own order, so equal sets give equal texts.
    for (const QString& type : held)
        quoted << QLatin1Char('"') + type + QLatin1Char('"');
    return QLatin1Char('[') + quoted.join(QStringLiteral(", ")) + QLatin1Char(']');
}

QString statusText(const StatusItem::Status& status)
{
    return QStringLiteral("(shown: ") + (status.shown ? QStringLiteral("true") : QStringLiteral("false")) +
           QStringLiteral(", icon: \"") + status.icon + QStringLiteral("\", title: \"") + status.title +
           QStringLiteral("\")");
}

QString newestReasonText(const QList<HistoryEntry>& history)
{
    // The empty check must come first, as first() needs an entry.
    if (history.isEmpty() || !history.first().reason)
        return QStringLiteral("nil");
    return QStringLiteral("Optional(\"") + *history.first().reason + QStringLiteral("\")");
}

Detail joined(const QStringList& findings)
{
    if (findings.isEmpty())
        return std::nullopt;
    return findings.join(QStringLiteral("／"));
}

} // namespace SelfTest
