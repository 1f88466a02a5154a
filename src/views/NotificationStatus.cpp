/*
 * Shows the notification permission as a text with an icon, next to a button that acts on it and
 * one that opens a guide. Both notifier signals lead to refresh, which works out the display from
 * the current status alone. permissionClicked reads the status again, so the action fits the state
 * at the click.
 */
#include "views/NotificationStatus.h"

#include "model/L.h"
#include "services/Notifier.h"
#include "ui/ActionButton.h"
#include "ui/MIcon.h"
#include "ui/TextLabel.h"
#include "ui/Theme.h"
#include "ui/UIType.h"
#include "views/OutsideSettings.h"

#include <QHBoxLayout>

NotificationStatus::NotificationStatus(Notifier& notifier, std::function<void()> showGuide, QWidget* parent)
    : QWidget(parent), m_notifier(notifier), m_permission(new ActionButton(ActionKind::small, QString())),
      m_guide(new ActionButton(ActionKind::small, L(QStringLiteral("手順を見る…")))),
      m_state(new TextLabel(QString(), UIType::note())), m_icon(new MIcon(QStringLiteral("warning"), 16, true))
{
    connect(m_permission, &QAbstractButton::clicked, this, &NotificationStatus::permissionClicked);
    connect(m_guide, &QAbstractButton::clicked, this, [showGuide = std::move(showGuide)] {
        // Calling an empty std::function throws, so without a guide the click does nothing.
        if (showGuide)
            showGuide();
    });
    auto* state = new QHBoxLayout;
    state->setSpacing(4);
    state->addWidget(m_state, 0, Qt::AlignVCenter);
    state->addWidget(m_icon, 0, Qt::AlignVCenter);

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    row->addWidget(m_permission, 0, Qt::AlignVCenter);
    row->addWidget(m_guide, 0, Qt::AlignVCenter);
    row->addLayout(state);
    connect(&notifier, &Notifier::statusChanged, this, &NotificationStatus::refresh);
    connect(&notifier, &Notifier::requestingChanged, this, &NotificationStatus::refresh);
    refresh();
}

void NotificationStatus::permissionClicked()
{
    if (m_notifier.status() == Notifier::Status::notAsked) {
        m_notifier.request();
        return;
    }
    // Every status but notAsked comes here, allowed and unknown included, in step with the label
    // that refresh gives the button.
    OutsideSettings::openNotifications(m_notifier);
}

void NotificationStatus::refresh()
{
    const Notifier::Status status = m_notifier.status();
    const bool ask = status == Notifier::Status::notAsked;
    m_permission->setLabelText(ask ? L(QStringLiteral("許可する")) : L(QStringLiteral("通知の設定を開く")));
    // With notAsked and a request running this is !(true && true), so the button is disabled;
    // under the other statuses it stays enabled.
    m_permission->setEnabled(!(ask && m_notifier.requesting()));

    // While the status is unknown the icon is hidden, so that case below leaves its name and
    // colour alone; the other cases set both.
    m_icon->setVisible(status != Notifier::Status::unknown);
    // There is no default, so a compiler can warn here when a status is added. Each case sets the
    // text and its colour, as the previous ones would otherwise remain.
    switch (status) {
    case Notifier::Status::allowed:
        m_state->setText(L(QStringLiteral("オン")));
        m_state->setColor(Theme::ink());
        m_icon->setName(QStringLiteral("check_circle"));
        m_icon->setColor(Theme::run());
        break;
    case Notifier::Status::off:
        m_state->setText(L(QStringLiteral("オフ（終わる前の通知が出ません）")));
        m_state->setColor(Theme::pause());
        m_icon->setName(QStringLiteral("warning"));
        m_icon->setColor(Theme::pause());
        break;
    case Notifier::Status::notAsked:
        m_state->setText(L(QStringLiteral("まだ許可されていません")));
        m_state->setColor(Theme::pause());
        m_icon->setName(QStringLiteral("warning"));
        m_icon->setColor(Theme::pause());
        break;
    case Notifier::Status::unknown:
        m_state->setText(L(QStringLiteral("確認しています…")));
        m_state->setColor(Theme::sub());
        break;
    }
}
