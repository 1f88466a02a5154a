/*
 * Builds form rows and decides how a row's content shares the free width. FieldRow fixes its
 * label's width and hands the content to addContent, which FieldNote also uses, so both treat
 * wrapping content alike.
 */
#include "views/FieldRow.h"

#include "ui/TextLabel.h"
#include "ui/Theme.h"
#include "ui/UIType.h"

#include <QHBoxLayout>

namespace FieldLayout {

QWidget* row(std::initializer_list<QWidget*> widgets, int spacing)
{
    auto* line = new QWidget;
    auto* layout = new QHBoxLayout(line);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    for (QWidget* widget : widgets)
        layout->addWidget(widget, 0, Qt::AlignVCenter);
    // The line has no parent yet, so the caller must place it in one.
    return line;
}

void addContent(QBoxLayout* row, QWidget* content)
{
    // The size policy flag, not the widget's class, marks wrapping content: it gets stretch 1 and
    // the space after it 0, other content the reverse.
    const bool wraps = content->sizePolicy().hasHeightForWidth();
    row->addWidget(content, wraps ? 1 : 0, Qt::AlignVCenter);
    row->addStretch(wraps ? 0 : 1);
}

} // namespace FieldLayout

FieldRow::FieldRow(const QString& label, int labelWidth, QWidget* content, QWidget* parent)
    : QWidget(parent), m_label(new TextLabel(label, UIType::note(), Theme::sub())), m_content(content)
{
    m_label->setFixedWidth(labelWidth);
    m_label->setAlignment(Qt::AlignLeading | Qt::AlignVCenter);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(FieldLayout::rowSpacing);
    row->addWidget(m_label, 0, Qt::AlignVCenter);
    FieldLayout::addContent(row, content);
    setMinimumHeight(32);
}

void FieldRow::setLabel(const QString& label)
{
    m_label->setText(label);
}
