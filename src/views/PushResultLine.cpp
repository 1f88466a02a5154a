/*
 * Shows one push result as a line with a spinner or an icon in front of a wrapping text. The
 * widgets are made once, and setResult() decides what is visible and in which words and colours,
 * both for the first result and for later ones.
 */
#include "views/PushResultLine.h"

#include "model/Fmt.h"
#include "model/L.h"
#include "ui/BaselineAlign.h"
#include "ui/BusyIndicator.h"
#include "ui/MIcon.h"
#include "ui/TextLabel.h"
#include "ui/Theme.h"
#include "ui/UIType.h"

#include <QHBoxLayout>

PushResultLine::PushResultLine(const PushResult& result, QWidget* parent)
    : QWidget(parent), m_busy(new BusyIndicator(14)), m_icon(new MIcon(QStringLiteral("check_circle"), 16, true)),
      m_text(new TextLabel(QString(), UIType::note()))
{
    m_text->setWrapping(true);
    // The offset pushes the 16 pixel icon down to sit level with the first line of the note text.
    const int offset = BaselineAlign::iconOffset(UIType::note(), 16);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    // Icons keep to the first line when a failure message wraps.
    auto* leading = new QVBoxLayout;
    leading->setContentsMargins(0, offset, 0, 0);
    leading->setSpacing(0);
    leading->addWidget(m_busy);
    leading->addWidget(m_icon);
    leading->addStretch();
    row->addLayout(leading);
    row->addWidget(m_text, 1, Qt::AlignTop);
    setResult(result);
}

void PushResultLine::setResult(const PushResult& result)
{
    m_result = result;
    // The spinner and the icon are never shown together, and an idle line shows neither.
    m_busy->setVisible(result.kind == PushResult::Kind::sending);
    m_icon->setVisible(result.kind == PushResult::Kind::sent || result.kind == PushResult::Kind::failed);
    switch (result.kind) {
    case PushResult::Kind::idle:
        m_text->setText(L(QStringLiteral("まだ送っていません")));
        m_text->setColor(Theme::sub());
        break;
    case PushResult::Kind::sending:
        m_text->setText(L(QStringLiteral("送信中…")));
        m_text->setColor(Theme::sub());
        break;
    case PushResult::Kind::sent:
        m_icon->setName(QStringLiteral("check_circle"));
        m_icon->setColor(Theme::run());
        m_text->setText(L(QStringLiteral("送信しました %@"), Fmt::clock(result.date)));
        m_text->setColor(Theme::ink());
        break;
    case PushResult::Kind::failed:
        m_icon->setName(QStringLiteral("error"));
        m_icon->setColor(Theme::stop());
        // The failure message is shown as the sender gives it, without a lookup of a translation.
        m_text->setText(result.message);
        m_text->setColor(Theme::stop());
        break;
    }
}
