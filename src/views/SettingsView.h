#pragma once

#include "model/Choices.h"

#include <QAbstractButton>
#include <QMap>
#include <QWidget>

class AppModel;
class GeneralSettings;
class LoginItem;
class Notifier;
class NotifySettings;
class PresetsTab;
class PushSender;
class RunningApps;
class UpdateChecker;

// One tab of the settings window's bar: its title padded above and below, bold with an accent bar
// under it while selected. The whole label area takes clicks.
class SettingsTabButton : public QAbstractButton {
    Q_OBJECT

public:
    explicit SettingsTabButton(const QString& title, QWidget* parent = nullptr);

    void setSelected(bool selected);
    bool isSelected() const { return isChecked(); }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

    static constexpr int padding = 10;
    static constexpr int barHeight = 2;

protected:
    void nextCheckState() override {}
    void paintEvent(QPaintEvent* event) override;
};

// The content of the settings window: a bar of three tabs over the tab that the run controller's
// settingsTab names, so other screens can open the window on a given tab. The view takes the
// size of the tab shown.
class SettingsView : public QWidget {
    Q_OBJECT

public:
    // What the tabs read besides the run controller.
    struct Services {
        LoginItem& login;
        PushSender& push;
        Notifier& notifier;
        UpdateChecker& checker;
        RunningApps& apps;
    };

    SettingsView(AppModel& model, const Services& services, QWidget* parent = nullptr);

    SettingsTabButton* tabButton(SettingsTab tab) const { return m_buttons.value(tab); }
    QWidget* tabBar() const { return m_bar; }
    QWidget* page(SettingsTab tab) const { return m_pages.value(tab); }
    GeneralSettings* general() const { return m_general; }
    PresetsTab* presets() const { return m_presets; }
    NotifySettings* notify() const { return m_notify; }

private:
    QWidget* makeBar();
    void refresh();

    AppModel& m_model;
    QWidget* m_bar = nullptr;
    QMap<SettingsTab, SettingsTabButton*> m_buttons;
    QMap<SettingsTab, QWidget*> m_pages;
    GeneralSettings* m_general = nullptr;
    PresetsTab* m_presets = nullptr;
    NotifySettings* m_notify = nullptr;
};
