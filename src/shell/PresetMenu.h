#pragma once

#include <QMenu>
#include <QObject>
#include <QPointer>

class AppModel;

// The main menu's "プリセット" submenu: one item per preset (Alt+1 to Alt+9 for the first nine), then
// the editor. It is filled again whenever the presets change and whenever it opens.
class PresetMenu : public QObject {
    Q_OBJECT

public:
    PresetMenu(AppModel& model, QMenu* menu, QObject* parent = nullptr);

    QMenu* menu() const { return m_menu; }
    void rebuildPresetMenu();

    // A tag that is no index of the presets (any more) starts nothing; neither does a preset while
    // starting is not allowed.
    void startPresetFromMenu(int tag);
    void editPresetsFromMenu();

    // Starting a preset from the menu: no run, nothing busy, and no text input being typed into
    // (Alt+digit may be a character there).
    bool canStartPreset() const;
    static constexpr int keyedPresets = 9;

private:
    void validate();

    AppModel& m_model;
    QPointer<QMenu> m_menu;
};
