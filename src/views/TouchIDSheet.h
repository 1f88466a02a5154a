#pragma once

#include <QWidget>

class ActionButton;
class AppModel;
class BusyIndicator;
class CautionLine;
class SubmitField;
class TextLabel;

// The sheet that switches the lid-closed mode's confirmation to the fingerprint or back: it
// explains the change and takes the administrator password once. The password stays in the field
// only until it is handed to the run controller; it is never stored or logged.
class TouchIDSheet : public QWidget {
    Q_OBJECT

public:
    TouchIDSheet(AppModel& model, bool enable, QWidget* parent = nullptr);

    bool enables() const { return m_enable; }
    TextLabel* title() const { return m_title; }
    TextLabel* explanation() const { return m_explanation; }
    SubmitField* passwordField() const { return m_password; }
    QWidget* workingRow() const { return m_working; }
    CautionLine* errorLine() const { return m_error; }
    TextLabel* promiseLine() const { return m_promise; }
    ActionButton* cancelButton() const { return m_cancel; }
    ActionButton* confirmButton() const { return m_confirm; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void apply();
    void errorChanged();
    void refresh();
    void focusField();

    AppModel& m_model;
    bool m_enable;
    TextLabel* m_title;
    TextLabel* m_explanation;
    SubmitField* m_password;
    QWidget* m_working;
    CautionLine* m_error;
    TextLabel* m_promise;
    ActionButton* m_cancel;
    ActionButton* m_confirm;
};
