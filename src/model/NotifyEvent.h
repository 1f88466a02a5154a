#pragma once

#include "model/RawValue.h"

#include <QList>
#include <QString>

#include <optional>
#include <set>

// An event that may be notified on the desktop or the phone.
enum class NotifyEvent { thermal, warnBefore, finished, waiting };
template <> struct RawValues<NotifyEvent> {
    static constexpr std::array table{
        std::pair{NotifyEvent::thermal, "temp"}, std::pair{NotifyEvent::warnBefore, "warn"},
        std::pair{NotifyEvent::finished, "finish"}, std::pair{NotifyEvent::waiting, "wait"}};
};

// Ordered by case order, which is also the order of the stored words.
using NotifyEvents = std::set<NotifyEvent>;

namespace NotifyEventSet {

const NotifyEvents& macDefault();
const NotifyEvents& phoneDefault();
// The rows of the notification settings table.
QList<NotifyEvent> available();

// nullopt gives the default; a text gives exactly the words it names (an empty text: no events).
NotifyEvents parse(const std::optional<QString>& text, const NotifyEvents& fallback);
QString serialize(const NotifyEvents& events);

} // namespace NotifyEventSet

QString label(NotifyEvent event);
