/*
 * Shows a warning with one button while the notifier's status is off or notAsked, and hides itself
 * otherwise. Changes of the status and of a pending request both lead to refresh, which sets
 * visibility, text and button together. The button's action is chosen at the click from the status
 * at that moment: asking for permission, or opening the notification settings.
 */
#include "views/NotificationOffRow.h"

#include "model/L.h"
#include "services/Notifier.h"
#include "ui/ActionButton.h"
#include "ui/MIcon.h"
#include "ui/TextLabel.h"
#include "ui/Theme.h"
#include "ui/UIType.h"
#include "views/OutsideSettings.h"

#include <QHBoxLayout>

NotificationOffRow::NotificationOffRow(Notifier& notifier, QWidget* parent)
    : QWidget(parent), m_notifier(notifier), m_message(new TextLabel(QString(), UIType::note(), Theme::pause())),
      m_button(new ActionButton(ActionKind::small, QString()))
{
    auto* icon = new MIcon(QStringLiteral("notifications_off"), 16, false);
    icon->setColor(Theme::pause());
    auto* warning = new QHBoxLayout;
    warning->setSpacing(6);
    warning->addWidget(icon, 0, Qt::AlignVCenter);
    warning->addWidget(m_message, 0, Qt::AlignVCenter);

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    row->addLayout(warning);
    row->addWidget(m_button, 0, Qt::AlignVCenter);
    row->addStretch();
    connect(m_button, &QAbstractButton::clicked, this, &NotificationOffRow::clicked);
    connect(&notifier, &Notifier::statusChanged, this, &NotificationOffRow::refresh);
    connect(&notifier, &Notifier::requestingChanged, this, &NotificationOffRow::refresh);
    // The signals report later changes only, so the first state is read here.
    refresh();
}

void NotificationOffRow::refresh()
{
    const Notifier::Status status = m_notifier.status();
    const bool off = status == Notifier::Status::off;
    const bool notAsked = status == Notifier::Status::notAsked;
    // Hidden, so a layout gives it no room.
    setVisible(off || notAsked);
    // The old texts stay on the hidden row; they are set again before they matter, when a later
    // refresh shows it.
    if (!off && !notAsked)
        return;
    m_message->setText(off ? L(QStringLiteral("通知がオフのため、終わる前の通知が出ません"))
                           : L(QStringLiteral("通知を許可していないため、終わる前の通知が出ません")));
    m_button->setLabelText(off ? L(QStringLiteral("通知の設定を開く")) : L(QStringLiteral("許可する")));
    // The settings can be opened at any time, but a second request is held back: with notAsked and
    // a request running this is false || !true, so the button is disabled.
    m_button->setEnabled(off || !m_notifier.requesting());
}

void NotificationOffRow::clicked()
{
    if (m_notifier.status() == Notifier::Status::notAsked) {
        m_notifier.request();
        return;
    }
    OutsideSettings::openNotifications(m_notifier);
}
