#pragma once

#include "model/UserPreset.h"
#include "ui/SegmentedChoice.h"

#include <QList>
#include <QUuid>
#include <QWidget>

#include <functional>
#include <optional>

class ActionButton;
class AppModel;
class ConditionsField;
class DimMinutesMenu;
class PresetTile;
class QAction;
class QMenu;
class QTimeEdit;
class QUndoStack;
class RunningApps;
class SubmitField;
class SwitchToggle;
class TextLabel;
struct RunningApp;

// The editor of one preset: every change is written at once as one undoable step under its own
// name; there is nothing to save or cancel. It always shows the preset as the list holds it now,
// except for the two text fields, which keep what the user types until it is committed.
class PresetEditor : public QWidget {
    Q_OBJECT

public:
    struct AppChoice {
        QString bundleID;
        QString name;

        bool operator==(const AppChoice&) const = default;
    };

    // `apps` lists the applications a run may wait for; `undo` gives the stack each change is
    // recorded on (none: no undo).
    PresetEditor(AppModel& model, RunningApps& apps, const QUuid& id, std::function<QUndoStack*()> undo,
                 QWidget* parent = nullptr);

    QUuid presetId() const { return m_id; }

    // Store what the user typed into the name field or the custom-duration field since it was
    // last loaded or committed; nothing when they typed nothing since.
    void commitName();
    void commitCustom();

    // The applications of the watch menu: the regular running ones other than this process, one
    // per id, plus the preset's own when it is not running, by name.
    static QList<AppChoice> appChoices(const QList<RunningApp>& running, const RunSpec& spec, qint64 selfPid);

    SubmitField* nameField() const { return m_name; }
    QList<PresetTile*> iconTiles() const { return m_icons; }
    QList<PresetTile*> durationTiles() const { return m_durations; }
    PresetTile* otherTile() const { return m_other; }
    QMenu* otherMenu() const { return m_otherMenu; }
    QAction* untilItem() const { return m_untilItem; }
    QAction* customItem() const { return m_customItem; }
    QMenu* appsMenu() const { return m_appsMenu; }
    QAction* infiniteItem() const { return m_infiniteItem; }
    QTimeEdit* timeField() const { return m_time; }
    SubmitField* customField() const { return m_custom; }
    TextLabel* customPreview() const { return m_preview; }
    TextLabel* detailNote() const { return m_detail; }
    QWidget* untilLine() const { return m_untilLine; }
    QWidget* customLine() const { return m_customLine; }
    SegmentedChoice<DisplayChoice>* displayChoice() const { return m_display; }
    DimMinutesMenu* dimMenu() const { return m_dim; }
    SegmentedChoice<QString>* thenChoice() const { return m_then; }
    SwitchToggle* lidSwitch() const { return m_lid; }
    ConditionsField* conditions() const { return m_conditions; }
    ActionButton* startButton() const { return m_start; }
    ActionButton* deleteButton() const { return m_delete; }

    // The preview beside the custom-duration field for the text as typed.
    static QString customPreviewText(const QString& text);

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    std::optional<UserPreset> live() const;
    // The edit rule: the change on a copy of the live preset, recorded only when it changes it.
    void edit(const char* action, const std::function<void(UserPreset&)>& change);
    void refresh();
    void reloadFields();
    void refreshStart();

    QWidget* makeRow(const QString& title, QWidget* controls, bool top);
    QWidget* makeName();
    QWidget* makeIcons();
    QWidget* makeTime();
    QWidget* makeDetail();
    void makeOtherMenu();
    void fillAppsMenu();
    QWidget* makeDisplay();
    QWidget* makeThen();
    QWidget* makeFooter();

    AppModel& m_model;
    RunningApps& m_apps;
    QUuid m_id;
    std::function<QUndoStack*()> m_undo;
    UserPreset m_preset; // the live preset as last seen
    bool m_nameEdited = false;
    bool m_customEdited = false;
    bool m_appeared = false;

    SubmitField* m_name = nullptr;
    QList<PresetTile*> m_icons;
    QList<PresetTile*> m_durations;
    PresetTile* m_other = nullptr;
    QMenu* m_otherMenu = nullptr;
    QAction* m_untilItem = nullptr;
    QAction* m_customItem = nullptr;
    QMenu* m_appsMenu = nullptr;
    QAction* m_infiniteItem = nullptr;
    QWidget* m_untilLine = nullptr;
    QTimeEdit* m_time = nullptr;
    QWidget* m_customLine = nullptr;
    SubmitField* m_custom = nullptr;
    TextLabel* m_preview = nullptr;
    TextLabel* m_detail = nullptr;
    SegmentedChoice<DisplayChoice>* m_display = nullptr;
    DimMinutesMenu* m_dim = nullptr;
    SegmentedChoice<QString>* m_then = nullptr;
    SwitchToggle* m_lid = nullptr;
    ConditionsField* m_conditions = nullptr;
    ActionButton* m_start = nullptr;
    ActionButton* m_delete = nullptr;
};
