#pragma once

#include <QWidget>

#include <initializer_list>

class QBoxLayout;
class TextLabel;

// A form row: a label in a column of fixed width, then the content at its ideal width. Rows with
// the same label width line their contents up in one column.
class FieldRow : public QWidget {
    Q_OBJECT

public:
    FieldRow(const QString& label, int labelWidth, QWidget* content, QWidget* parent = nullptr);

    TextLabel* label() const { return m_label; }
    QWidget* content() const { return m_content; }
    void setLabel(const QString& label);

private:
    TextLabel* m_label;
    QWidget* m_content;
};

namespace FieldLayout {

inline constexpr int rowSpacing = 14;
// Adds the content and the flexible space after it: a wrapping content takes the width it is
// given, any other keeps its ideal width.
void addContent(QBoxLayout* row, QWidget* content);
// A line of widgets side by side, centred on one another, `spacing` apart.
QWidget* row(std::initializer_list<QWidget*> widgets, int spacing);

} // namespace FieldLayout
