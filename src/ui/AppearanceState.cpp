/*
 * Holds the one current appearance and carries a change of it to the whole application. A change
 * stores the value, installs a palette built from the theme's colour pairs, emits the signal and
 * then schedules a repaint of the widgets.
 */
#include "ui/AppearanceState.h"

#include "ui/Theme.h"

#include <QApplication>
#include <QWidget>

AppearanceState& AppearanceState::shared()
{
    // Created on first use and never deleted, so it stays valid while other statics are destroyed
    // at exit.
    static AppearanceState* state = new AppearanceState;
    return *state;
}

void AppearanceState::setAppearance(Appearance appearance)
{
    // Stored first, so whatever the new palette or the signal sets off already reads the new
    // value.
    m_appearance = appearance;
    // Only the first call may save this: later the application's palette is the one set below.
    if (!m_desktop)
        m_desktop = QApplication::palette();
    QApplication::setPalette(palette(appearance));
    Q_EMIT changed();
    for (QWidget* widget : QApplication::allWidgets())
        widget->update();
}

QPalette AppearanceState::desktopPalette() const
{
    // Until an appearance is set, the application's palette is still the desktop's.
    return m_desktop ? *m_desktop : QApplication::palette();
}

QPalette AppearanceState::palette(Appearance appearance)
{
    // Resolves for the argument, not for the current appearance, so either palette can be built at
    // any time.
    auto color = [appearance](const ColorPair& pair) { return pair.resolve(appearance); };
    QPalette palette;
    // Active and Inactive get equal colours, so a window looks the same when it loses focus.
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        palette.setColor(group, QPalette::Window, color(Theme::ground()));
        palette.setColor(group, QPalette::Base, color(Theme::ground()));
        palette.setColor(group, QPalette::AlternateBase, color(Theme::surface()));
        palette.setColor(group, QPalette::Button, color(Theme::surface()));
        palette.setColor(group, QPalette::Mid, color(Theme::line()));
        palette.setColor(group, QPalette::Midlight, color(Theme::hover()));
        palette.setColor(group, QPalette::Dark, color(Theme::line()));
        palette.setColor(group, QPalette::Light, color(Theme::ground()));
        palette.setColor(group, QPalette::WindowText, color(Theme::ink()));
        palette.setColor(group, QPalette::Text, color(Theme::ink()));
        palette.setColor(group, QPalette::ButtonText, color(Theme::ink()));
        palette.setColor(group, QPalette::ToolTipBase, color(Theme::surface()));
        palette.setColor(group, QPalette::ToolTipText, color(Theme::ink()));
        palette.setColor(group, QPalette::PlaceholderText, color(Theme::sub()));
        palette.setColor(group, QPalette::Highlight, color(Theme::accent()));
        palette.setColor(group, QPalette::HighlightedText, color(Theme::accentInk()));
        palette.setColor(group, QPalette::Link, color(Theme::accent()));
    }
    // Must follow the loop, which gave the Disabled group the ink colour for these roles too.
    for (const QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        palette.setColor(QPalette::Disabled, role, color(Theme::sub()));
    return palette;
}
