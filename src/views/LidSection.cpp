#include "views/LidSection.h"

#include "engine/AppModel.h"
#include "model/L.h"
#include "model/Tuning.h"
#include "services/SystemWatch.h"
#include "ui/Layout.h"
#include "ui/LidText.h"
#include "ui/SwitchToggle.h"
#include "ui/TextLabel.h"
#include "ui/Theme.h"
#include "ui/Themed.h"
#include "ui/UIType.h"
#include "views/CautionLine.h"
#include "views/ClamshellBadge.h"
#include "views/FieldNote.h"
#include "views/FieldRow.h"
#include "views/InfoTip.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace {

constexpr qreal blockedOpacity = 0.4;
constexpr qreal disabledOpacity = 0.45; // as the switch draws itself when disabled

QString lowBattery()
{
    return QString::number(Tuning::lidLowBattery);
}

// A wrapping text that asks for one line: it wraps only when the row cannot give it that width.
class SwitchText : public TextLabel {
public:
    SwitchText() : TextLabel(QString(), UIType::body(), Theme::ink()) { setWrapping(true); }

    QSize sizeHint() const override
    {
        const int line = fontMetrics().horizontalAdvance(text()) + 1;
        return {line, heightForWidth(line)};
    }
};

// The switch's text wraps when the row is too narrow for it, so it is a label of its own beside
// the track; the info button follows the text.
QWidget* switchWithTip(SwitchToggle* toggle, TextLabel* label, InfoTip* tip)
{
    auto* box = new QWidget;
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    row->addWidget(toggle, 0, Qt::AlignVCenter);
    row->addWidget(label, 0, Qt::AlignVCenter);
    row->addWidget(tip, 0, Qt::AlignVCenter);
    row->addStretch(1);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    box->setSizePolicy(policy);
    return box;
}

} // namespace

QString LidSection::infoText(bool touchID)
{
    const QString confirm =
        touchID ? L(QStringLiteral(" Touch ID で確認します")) : L(QStringLiteral("管理者のパスワードを聞かれます"));
    return L(
        QStringLiteral("オンにすると、MacBook を閉じてもスリープしません。オンにしたときに%@（設定の「認証」で変え"
                       "られます）。\n\n終了すると自動で元に戻ります。バッテリー残量が %@% を切ったときも、途中で元"
                       "に戻して通知します。\n\nアプリを開くたびにオフから始まります（オンのまま忘れてカバンに入れる"
                       "と熱を持つため）。「もう一度」では前の回の設定を引き継ぎます。"),
        confirm, lowBattery());
}

LidSection::LidSection(AppModel& model, SystemWatch& system, QWidget* parent)
    : QWidget(parent), m_model(model), m_system(system),
      m_badgeRow(new FieldRow(L(QStringLiteral("閉じたとき")), Layout::labelWidth, new ClamshellBadge)),
      m_switch(new SwitchToggle(QString())), m_switchLabel(new SwitchText), m_info(new InfoTip(QString())),
      m_caution(new CautionLine(QString())), m_offText(new TextLabel(QString(), UIType::note(), Theme::sub()))
{
    m_switchLabel->installEventFilter(this);
    m_switchBox = switchWithTip(m_switch, m_switchLabel, m_info);
    m_switchRow = new FieldRow(QString(), Layout::labelWidth, m_switchBox);
    m_offText->setWrapping(true);
    m_cautionNote = new FieldNote(Layout::labelWidth, m_caution);
    m_offNote = new FieldNote(Layout::labelWidth, m_offText);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    for (QWidget* row : {static_cast<QWidget*>(m_badgeRow), static_cast<QWidget*>(m_switchRow),
                         static_cast<QWidget*>(m_cautionNote), static_cast<QWidget*>(m_offNote)})
        column->addWidget(row);

    connect(m_switch, &QAbstractButton::clicked, this, &LidSection::switched);
    for (auto changed : {&AppModel::lidGuardChanged, &AppModel::busyMessageChanged, &AppModel::touchIDSudoChanged,
                         &AppModel::touchIDAvailabilityChanged})
        connect(&m_model, changed, this, &LidSection::refresh);
    for (auto changed : {&SystemWatch::inClamshellChanged, &SystemWatch::lidBlockedByBatteryChanged,
                         &SystemWatch::hasExternalDisplayChanged, &SystemWatch::onACChanged})
        connect(&m_system, changed, this, &LidSection::refresh);
    refresh();
}

// The switch shows the model's value: switching on may wait for an administrator step, and the
// model decides whether it happens at all.
void LidSection::switched(bool on)
{
    m_model.setLidGuard(on);
    refresh();
}

void LidSection::refresh()
{
    const bool clamshell = m_system.inClamshell();
    const bool on = m_model.lidGuard();
    const bool blocked = m_system.lidBlockedByBattery() && !on;

    m_badgeRow->setVisible(clamshell);
    m_switchRow->setLabel(clamshell ? QString() : L(QStringLiteral("閉じたとき")));
    m_switchLabel->setText(LidText::switchLabel(clamshell));
    m_switch->setAccessibleName(m_switchLabel->text());
    {
        const QSignalBlocker quiet(m_switch);
        m_switch->setChecked(on);
    }
    // From the model, not from the switch: while the screen is busy the switch is disabled by its
    // window too, and this runs before the screen is enabled again.
    const bool enabled = !m_model.isBusy() && !blocked;
    m_switch->setEnabled(enabled);
    m_switchLabel->setColor(Theme::ink(), enabled ? 1 : disabledOpacity);
    // A low battery fades the track only; its text keeps the disabled colour, so it stays legible.
    Themed::setOpacity(m_switch, blocked ? blockedOpacity : 1);
    m_info->setExplanation(infoText(m_model.confirmsWithTouchID()));

    const bool caution = on || m_system.lidBlockedByBattery();
    m_cautionNote->setVisible(caution);
    m_offNote->setVisible(!caution);
    if (on)
        m_caution->setText(L(QStringLiteral("カバンなど熱のこもる場所に入れないでください")));
    else if (caution)
        m_caution->setText(L(QStringLiteral("バッテリー残量が %@% 以下のため、オンにできません"), lowBattery()));
    else
        m_offText->setText(LidText::offNote(clamshell, m_system.hasExternalDisplay(), m_system.onAC()));
}

// A click on the switch's text switches it, as a click on the track does.
bool LidSection::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_switchLabel && event->type() == QEvent::MouseButtonRelease && m_switch->isEnabled()) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::LeftButton && m_switchLabel->rect().contains(mouse->position().toPoint()))
            m_switch->click();
    }
    return QWidget::eventFilter(watched, event);
}
