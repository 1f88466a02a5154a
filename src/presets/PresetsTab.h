#pragma once

#include <QWidget>

class AppModel;
class QVBoxLayout;
class TextLabel;

// The presets tab of the settings window: the user's presets by name, in their order.
class PresetsTab : public QWidget {
    Q_OBJECT

public:
    explicit PresetsTab(AppModel& model, QWidget* parent = nullptr);

    // Every tab of the settings window is this wide.
    static constexpr int totalWidth = 781;
    static constexpr int listWidth = 240;
    static constexpr int editorWidth = 540;

    QList<TextLabel*> names() const { return m_names; }

private:
    void refresh();

    AppModel& m_model;
    QVBoxLayout* m_list;
    QList<TextLabel*> m_names;
};
