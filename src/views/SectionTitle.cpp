/*
 * Puts a heading and, if a note text is given, a note to its right in one row that keeps its
 * natural size.
 */
#include "views/SectionTitle.h"

#include "ui/BaselineAlign.h"
#include "ui/TextLabel.h"
#include "ui/Theme.h"
#include "ui/UIType.h"

#include <QHBoxLayout>

SectionTitle::SectionTitle(const QString& text, std::optional<QString> note, QWidget* parent)
    : QWidget(parent), m_title(new TextLabel(text, UIType::heading()))
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    row->addWidget(m_title, 0, Qt::AlignTop);
    if (note) {
        m_note = new TextLabel(*note, UIType::note(), Theme::sub());
        // Both labels hang from the row's top, so this margin lowers the note to the heading's
        // baseline.
        m_note->setContentsMargins(0, BaselineAlign::textOffset(UIType::heading(), UIType::note()), 0, 0);
        row->addWidget(m_note, 0, Qt::AlignTop);
    }
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}
