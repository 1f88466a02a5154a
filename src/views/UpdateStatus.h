#pragma once

#include <QWidget>

class ActionButton;
class TextLabel;
class UpdateChecker;

// The update check's state in one line, with a button to check now or, once a newer version is
// known, to open its download page.
class UpdateStatus : public QWidget {
    Q_OBJECT

public:
    explicit UpdateStatus(UpdateChecker& checker, QWidget* parent = nullptr);

    ActionButton* button() const { return m_button; }
    TextLabel* text() const { return m_text; }

private:
    void press();
    void refresh();

    UpdateChecker& m_checker;
    ActionButton* m_button;
    TextLabel* m_text;
};
