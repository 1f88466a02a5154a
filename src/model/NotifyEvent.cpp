/*
 * Keeps sets of notification events and turns them to and from a comma-separated text. serialize
 * writes the words that parse reads, both through the RawValues table, so a set survives the round
 * trip. parse takes its fallback from the caller, for which the two default sets here fit.
 */
#include "model/NotifyEvent.h"

#include "model/Edition.h"
#include "model/L.h"

#include <QStringList>

namespace NotifyEventSet {

const NotifyEvents& macDefault()
{
    static const NotifyEvents events{NotifyEvent::warnBefore, NotifyEvent::finished, NotifyEvent::waiting};
    return events;
}

const NotifyEvents& phoneDefault()
{
    static const NotifyEvents events{NotifyEvent::thermal, NotifyEvent::warnBefore, NotifyEvent::finished};
    return events;
}

QList<NotifyEvent> available()
{
    if (Edition::hasThermal)
        return {NotifyEvent::thermal, NotifyEvent::warnBefore, NotifyEvent::finished, NotifyEvent::waiting};
    return {NotifyEvent::warnBefore, NotifyEvent::finished, NotifyEvent::waiting};
}

// An empty text is a stored choice of no events and does not bring the fallback back. Words not in
// the table are dropped and pieces are not trimmed: "warn,foo, finish" gives warnBefore alone.
NotifyEvents parse(const std::optional<QString>& text, const NotifyEvents& fallback)
{
    if (!text)
        return fallback;
    NotifyEvents events;
    for (const QString& piece : text->split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        if (const auto event = fromRawValue<NotifyEvent>(piece))
            events.insert(*event);
    }
    return events;
}

// The set's order decides the order of the words, so equal sets give equal texts.
QString serialize(const NotifyEvents& events)
{
    QStringList words;
    for (NotifyEvent event : events)
        words << rawValue(event);
    return words.join(QLatin1Char(','));
}

} // namespace NotifyEventSet

QString label(NotifyEvent event)
{
    switch (event) {
    case NotifyEvent::thermal:
        return L(QStringLiteral("温度が高くなった（%@℃・%@℃）"), QStringLiteral("85"), QStringLiteral("95"));
    case NotifyEvent::warnBefore:
        return L(QStringLiteral("終了の5分前"));
    case NotifyEvent::finished:
        return L(QStringLiteral("終わった（理由つき）"));
    case NotifyEvent::waiting:
        return L(QStringLiteral("条件で止まった・待っている"));
    }
    return {};
}
