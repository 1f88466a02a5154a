#pragma once

#include <QAction>
#include <QVariant>

// What a menu item of the shell does, kept on the item itself so that the menu validation can tell
// the items apart. Items that run a list entry carry its index as their tag.
enum class MenuAction {
    none,
    openWindow,
    openUpdate,
    togglePause,
    extend,
    extendHour,
    shorten,
    toggleLid,
    stop,
    startQuick,
    startDuration,
    startRecent,
    startPreset,
    startPresetFromMenu, // the main menu's preset items
    showSettings,
    terminate,
};

namespace MenuActions {

inline constexpr const char* kindProperty = "tavrelMenuAction";

inline void set(QAction* item, MenuAction action, int tag = 0)
{
    item->setProperty(kindProperty, static_cast<int>(action));
    item->setData(tag);
}

inline MenuAction of(const QAction* item)
{
    const QVariant kind = item->property(kindProperty);
    return kind.isValid() ? static_cast<MenuAction>(kind.toInt()) : MenuAction::none;
}

inline int tag(const QAction* item)
{
    return item->data().toInt();
}

} // namespace MenuActions
