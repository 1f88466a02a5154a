/*
 * Shows the bound conditions as a summary beside a button that opens and closes their editor. The
 * editor gets the field's own getter but writes through write(), so each edit reaches the owner's
 * setter first and then updates the summary. refresh() also passes on to an open editor, so a
 * change from outside reaches both.
 */
#include "ui/ConditionsField.h"

#include "model/L.h"
#include "ui/ActionButton.h"
#include "ui/ConditionsEditor.h"
#include "ui/ElidedLabel.h"
#include "ui/Theme.h"
#include "ui/ToolTip.h"
#include "ui/UIType.h"

#include <QHBoxLayout>

ConditionsField::ConditionsField(Binding<RunConditions> conditions, QWidget* parent)
    : QWidget(parent), m_conditions(std::move(conditions)),
      m_change(new ActionButton(
          ActionKind::small,
          {LabelPart::iconPart(QStringLiteral("tune")), LabelPart::textPart(L(QStringLiteral("変える…")))}, 4)),
      m_summary(new ElidedLabel(QString(), UIType::body(), Theme::sub()))
{
    ToolTip::set(
        m_change,
        L(QStringLiteral(
            "処理が終わったら終える・バッテリーで終える・電源アダプタや外部ディスプレイの接続時だけスリープさせない")));
    connect(m_change, &QAbstractButton::clicked, this, &ConditionsField::toggle);

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    row->addWidget(m_change, 0, Qt::AlignVCenter);
    row->addWidget(m_summary, 1, Qt::AlignVCenter);
    refresh();
}

void ConditionsField::refresh()
{
    const RunConditions conditions = m_conditions.get();
    const bool empty = conditions.isEmpty();
    m_summary->setText(empty ? L(QStringLiteral("なし")) : conditions.summary());
    m_summary->setColor(empty ? Theme::sub() : Theme::ink());
    ToolTip::set(m_summary, empty ? L(QStringLiteral("条件はありません")) : conditions.summary());
    if (ConditionsEditor* open = editor())
        open->refresh();
}

ConditionsEditor* ConditionsField::editor() const
{
    // m_popover is a QPointer and turns null once the popover is destroyed, so this gives null
    // whenever no editor exists.
    return m_popover ? qobject_cast<ConditionsEditor*>(m_popover->content()) : nullptr;
}

void ConditionsField::toggle()
{
    // While a popover exists, the same button closes it instead of opening a second one.
    if (m_popover) {
        m_popover->close();
        return;
    }
    auto* editor = new ConditionsEditor({m_conditions.get, [this](const RunConditions& c) { write(c); }});
    m_popover = new Popover(m_change, editor);
    m_popover->present();
}

void ConditionsField::write(const RunConditions& conditions)
{
    // Stored before the refresh, because refresh() reads the value back through the binding.
    m_conditions.set(conditions);
    refresh();
}
