#pragma once

#include <QWidget>

// A note under form rows: its content starts where the rows' contents start.
class FieldNote : public QWidget {
    Q_OBJECT

public:
    FieldNote(int labelWidth, QWidget* content, QWidget* parent = nullptr);

    QWidget* content() const { return m_content; }

private:
    QWidget* m_content;
};
