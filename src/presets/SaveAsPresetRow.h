#pragma once

#include "model/RunSpec.h"

#include <QUuid>
#include <QWidget>

#include <optional>

class ActionButton;
class AppModel;
class MIcon;
class SubmitField;
class TextLabel;

// The finished screen's offer to keep the run as a preset: a name field and a save button, then a
// line naming what was saved with a way into its editor. A new row starts with an empty name. A
// save whose file could not be written is not confirmed: the row says so and stays as it was.
class SaveAsPresetRow : public QWidget {
    Q_OBJECT

public:
    SaveAsPresetRow(AppModel& model, const RunSpec& spec, QWidget* parent = nullptr);

    void setSpec(const RunSpec& spec) { m_spec = spec; }

    MIcon* star() const { return m_star; }
    TextLabel* prompt() const { return m_prompt; }
    SubmitField* nameField() const { return m_name; }
    ActionButton* saveButton() const { return m_save; }
    TextLabel* savedLabel() const { return m_savedLabel; }
    ActionButton* editButton() const { return m_edit; }
    TextLabel* errorLabel() const { return m_errorLabel; }
    std::optional<QString> savedName() const { return m_savedName; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void save();
    void edit();
    void refresh();

    AppModel& m_model;
    RunSpec m_spec;
    std::optional<QString> m_savedName;
    std::optional<QUuid> m_savedID; // the preset added, also while its file could not be written
    MIcon* m_star;
    TextLabel* m_prompt;
    SubmitField* m_name;
    ActionButton* m_save;
    TextLabel* m_savedLabel;
    ActionButton* m_edit;
    TextLabel* m_errorLabel;
};
