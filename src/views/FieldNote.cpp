/*
 * Indents its content by the label width plus FieldLayout::rowSpacing, the same offset a FieldRow
 * with that label width produces.
 */
#include "views/FieldNote.h"

#include "views/FieldRow.h"

#include <QHBoxLayout>

FieldNote::FieldNote(int labelWidth, QWidget* content, QWidget* parent) : QWidget(parent), m_content(content)
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    // A label width of 80 gives 80 + 14 = 94.
    row->addSpacerItem(
        new QSpacerItem(labelWidth + FieldLayout::rowSpacing, 1, QSizePolicy::Fixed, QSizePolicy::Fixed));
    FieldLayout::addContent(row, content);
}
