#pragma once

#include <QHash>
#include <QList>
#include <QUuid>
#include <QWidget>

class ActionButton;
class AppModel;
class PresetEditor;
class PresetListRow;
class QScrollArea;
class QUndoStack;
class RunningApps;
class QVBoxLayout;
class ScrollColumn;
class TextLabel;

// The presets tab of the settings window: the list of presets on the left with the buttons that
// add, copy and move them, the editor of the selected one on the right. It holds nothing of its
// own: the presets and the selection are the run controller's, and every change is one step on
// the window's undo stack.
class PresetsTab : public QWidget {
    Q_OBJECT

public:
    // apps: what the editor offers as applications to wait for.
    PresetsTab(AppModel& model, RunningApps& apps, QWidget* parent = nullptr);

    // Every tab of the settings window is this wide.
    static constexpr int totalWidth = 781;
    static constexpr int listWidth = 240;
    static constexpr int editorWidth = 540;

    QList<PresetListRow*> rows() const { return m_rows; }
    PresetEditor* editor() const { return m_editor; }
    QWidget* emptyEditor() const { return m_empty; }
    TextLabel* emptyNote() const { return m_emptyNote; }
    TextLabel* saveError() const { return m_error; }
    QScrollArea* scrollArea() const { return m_scroll; }
    // The editor or the empty editor, in a column of one height.
    ScrollColumn* editorArea() const { return m_editorScroll; }
    ActionButton* addButton() const { return m_add; }
    ActionButton* duplicateButton() const { return m_duplicate; }
    ActionButton* upButton() const { return m_up; }
    ActionButton* downButton() const { return m_down; }
    ActionButton* emptyAddButton() const { return m_emptyAdd; }

    // Whether the selected preset can move by the offset (-1 or +1).
    bool canMove(int offset) const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    QUndoStack* undo() const;
    QWidget* makeList();
    QWidget* makeEditorColumn();
    int editorHeight();
    QWidget* makeEmptyEditor();
    void refresh();
    void refreshRows();
    void refreshButtons();
    void refreshEditor();
    void scrollToSelected();
    void duplicateSelected();
    void moveSelected(int offset);

    AppModel& m_model;
    RunningApps& m_apps;
    QScrollArea* m_scroll = nullptr;
    QWidget* m_rowsBox = nullptr;
    QVBoxLayout* m_rowsLayout = nullptr;
    TextLabel* m_emptyNote = nullptr;
    QList<PresetListRow*> m_rows;
    QList<QUuid> m_order;
    ActionButton* m_add = nullptr;
    ActionButton* m_duplicate = nullptr;
    ActionButton* m_up = nullptr;
    ActionButton* m_down = nullptr;
    TextLabel* m_error = nullptr;
    ScrollColumn* m_editorScroll = nullptr;
    QVBoxLayout* m_editorColumn = nullptr;
    PresetEditor* m_editor = nullptr;
    QWidget* m_empty = nullptr;
    ActionButton* m_emptyAdd = nullptr;
    bool m_refreshingEditor = false;
};
