#pragma once

#include <QWidget>

class TextLabel;

// A warning: the filled warning icon and a wrapping text, both in the pause colour.
class CautionLine : public QWidget {
    Q_OBJECT

public:
    explicit CautionLine(const QString& text, QWidget* parent = nullptr);

    TextLabel* label() const { return m_label; }
    void setText(const QString& text);

private:
    TextLabel* m_label;
};
