/*
 * Mirrors an update checker's state in a row of one button and one text. The checker holds the
 * state: its stateChanged signal leads to refresh(), which reads it again and sets label, enabled
 * flag, wording and colour from it, and a click goes through press() back to the checker. The
 * constructor calls refresh() once itself, so the row is filled before the first signal.
 */
#include "views/UpdateStatus.h"

#include "model/AppInfo.h"
#include "model/L.h"
#include "ui/ActionButton.h"
#include "ui/TextLabel.h"
#include "ui/Theme.h"
#include "ui/UIType.h"
#include "update/UpdateChecker.h"

#include <QHBoxLayout>

UpdateStatus::UpdateStatus(UpdateChecker& checker, QWidget* parent)
    : QWidget(parent), m_checker(checker), m_button(new ActionButton(ActionKind::small, QString())),
      m_text(new TextLabel(QString(), UIType::note(), Theme::sub()))
{
    connect(m_button, &QAbstractButton::clicked, this, &UpdateStatus::press);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    row->addWidget(m_button, 0, Qt::AlignVCenter);
    row->addWidget(m_text, 0, Qt::AlignVCenter);
    row->addStretch();
    connect(&checker, &UpdateChecker::stateChanged, this, &UpdateStatus::refresh);
    refresh();
}

void UpdateStatus::press()
{
    // refresh() picks the button's label by this same test, so a click does what the label says.
    if (m_checker.availableVersion()) {
        m_checker.openPage();
        return;
    }
    m_checker.check(true);
}

void UpdateStatus::refresh()
{
    const UpdateChecker::State state = m_checker.state();
    const bool available = m_checker.availableVersion().has_value();
    m_button->setLabelText(available ? L(QStringLiteral("ダウンロードのページを開く"))
                                     : L(QStringLiteral("今すぐ確認")));
    // A running check blocks another click, but a version already known keeps the button enabled,
    // because the click then opens the page and starts no check.
    m_button->setEnabled(available || state.kind != UpdateChecker::State::Kind::Checking);

    const QString version = AppInfo::version();
    switch (state.kind) {
    case UpdateChecker::State::Kind::Idle:
        m_text->setText(L(QStringLiteral("バージョン %@"), version));
        m_text->setColor(Theme::sub());
        return;
    case UpdateChecker::State::Kind::Checking:
        m_text->setText(L(QStringLiteral("確認しています…")));
        m_text->setColor(Theme::sub());
        return;
    case UpdateChecker::State::Kind::UpToDate:
        m_text->setText(L(QStringLiteral("バージョン %@ は最新です"), version));
        m_text->setColor(Theme::sub());
        return;
    case UpdateChecker::State::Kind::Available:
        m_text->setText(L(QStringLiteral("新しいバージョン %@ があります（今は %@）"), state.version, version));
        m_text->setColor(Theme::ink());
        return;
    case UpdateChecker::State::Kind::Failed:
        m_text->setText(L(QStringLiteral("確認できませんでした（%@）"), state.message));
        m_text->setColor(Theme::pause());
        return;
    }
}
