#pragma once

#include <QLineEdit>

// A one-line text field whose Return (or the keypad's Enter) submits it. While it has the focus,
// Return belongs to the field, not to the window's default button.
class SubmitField : public QLineEdit {
    Q_OBJECT

public:
    explicit SubmitField(QWidget* parent = nullptr);

Q_SIGNALS:
    void submitted();

protected:
    bool event(QEvent* event) override;
};
