/*
 * Lays out an icon beside a wrapping text so that the row grows in height as the text wraps, with
 * the icon held at the top.
 */
#include "views/CautionLine.h"

#include "ui/BaselineAlign.h"
#include "ui/MIcon.h"
#include "ui/TextLabel.h"
#include "ui/Theme.h"
#include "ui/UIType.h"

#include <QHBoxLayout>

CautionLine::CautionLine(const QString& text, QWidget* parent)
    : QWidget(parent), m_label(new TextLabel(text, UIType::note(), Theme::pause()))
{
    m_label->setWrapping(true);
    auto* icon = new MIcon(QStringLiteral("warning"), 16, true);
    icon->setColor(Theme::pause());
    // The icon keeps to the first line when the text wraps.
    auto* iconBox = new QWidget;
    auto* iconLayout = new QVBoxLayout(iconBox);
    // The top margin moves the icon by the offset computed for the note font and this icon size;
    // the stretch below absorbs extra height.
    iconLayout->setContentsMargins(0, BaselineAlign::iconOffset(UIType::note(), 16), 0, 0);
    iconLayout->addWidget(icon);
    iconLayout->addStretch();

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    row->addWidget(iconBox, 0, Qt::AlignTop);
    row->addWidget(m_label, 1, Qt::AlignTop);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // Without this flag FieldLayout::addContent would treat the line as content that does not wrap
    // and give it no stretch.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void CautionLine::setText(const QString& text)
{
    m_label->setText(text);
}
