#pragma once

#include <QWidget>

class SwitchToggle;
class TextLabel;

// The switch for installing updates by themselves, kept in the user defaults, with why it cannot
// be used now. Usable only while the daily check is on and the application can replace itself.
class AutoInstallRow : public QWidget {
    Q_OBJECT

public:
    explicit AutoInstallRow(QWidget* parent = nullptr);

    void setCheckUpdates(bool on);
    void refresh();

    static bool autoInstall();
    static void setAutoInstall(bool on);

    SwitchToggle* toggle() const { return m_toggle; }
    TextLabel* note() const { return m_note; }

private:
    bool m_checkUpdates = true;
    SwitchToggle* m_toggle;
    TextLabel* m_note;
};
