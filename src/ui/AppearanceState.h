#pragma once

#include "ui/ColorPair.h"

#include <QObject>
#include <QPalette>

#include <optional>

// The application's current appearance. Setting it gives the application the matching palette and
// repaints every widget; colours painted by our widgets resolve themselves at paint time, and
// colours put into a widget's palette follow through Themed.
class AppearanceState : public QObject {
    Q_OBJECT

public:
    static AppearanceState& shared();

    Appearance appearance() const { return m_appearance; }
    void setAppearance(Appearance appearance);

    // The desktop's own palette, as the application had it before an appearance was set: what the
    // panels around the application are drawn in, whatever the application's appearance.
    QPalette desktopPalette() const;

    // The palette of standard widgets (fields, check boxes, menus) in an appearance.
    static QPalette palette(Appearance appearance);

Q_SIGNALS:
    void changed();

private:
    Appearance m_appearance = Appearance::light;
    std::optional<QPalette> m_desktop;
};
