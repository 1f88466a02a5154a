/*
 * Shows a summary from the thermal log and hides itself while the log has none. Both the
 * constructor and lastChanged run refresh, which fills the heading and values, rebuilds the
 * accessible name and decides visibility. A change of parent runs it too, because a row built
 * without a parent is not shown until it is placed in one.
 */
#include "views/ClosedThermalRow.h"

#include "model/Fmt.h"
#include "model/L.h"
#include "services/LidThermalLog.h"
#include "ui/TextLabel.h"
#include "ui/Theme.h"
#include "ui/UIType.h"
#include "views/InfoLayout.h"
#include "views/ThermalRow.h"

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

ClosedThermalRow::ClosedThermalRow(LidThermalLog& log, bool standalone, QWidget* parent)
    : QWidget(parent), m_log(log), m_standalone(standalone),
      m_heading(new TextLabel(QString(), UIType::note(), Theme::sub())),
      m_chip(new InfoItem(L(QStringLiteral("チップ")), QString())),
      m_ssd(new InfoItem(QStringLiteral("SSD"), QString())),
      m_battery(new InfoItem(L(QStringLiteral("バッテリー")), QString()))
{
    if (standalone)
        m_heading->setMinimumHeight(InfoLayout::lineHeight);
    auto* values = new QHBoxLayout;
    values->setSpacing(16);
    values->addWidget(m_chip, 0, Qt::AlignVCenter);
    values->addWidget(m_ssd, 0, Qt::AlignVCenter);
    values->addWidget(m_battery, 0, Qt::AlignVCenter);
    values->addStretch();
    auto* column = new QWidget;
    auto* columnLayout = new QVBoxLayout(column);
    // The left margin reserves the label column, so heading and values start at the same place
    // whether or not the row draws a label.
    columnLayout->setContentsMargins(InfoLayout::labelWidth, 0, 0, 0);
    columnLayout->setSpacing(2);
    columnLayout->addWidget(m_heading);
    columnLayout->addLayout(values);

    // The label lies over the column's indent, where the temperature line would give it.
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->addWidget(column, 0, 0);
    if (standalone) {
        m_label = makeInfoLabel(QStringLiteral("device_thermostat"), L(QStringLiteral("温度")));
        grid->addWidget(m_label, 0, 0, Qt::AlignLeft | Qt::AlignTop);
    }
    connect(&m_log, &LidThermalLog::lastChanged, this, &ClosedThermalRow::refresh);
    refresh();
}

void ClosedThermalRow::refresh()
{
    const std::optional<ClosedSummary> last = m_log.last();
    // Shown only as a child: a row without a parent would otherwise become a window of its own.
    if (!last) {
        hide();
        return;
    }
    m_heading->setText(L(QStringLiteral("閉じていた%@の最高"), Fmt::jp(last->seconds)));
    // The chip's colour is derived from its temperature; the SSD and battery stay in the ink
    // colour.
    m_chip->setValue(ThermalRow::temp(last->max.chip), ThermalRow::chipColor(last->max.chip));
    m_ssd->setValue(ThermalRow::temp(last->max.ssd), Theme::ink());
    m_battery->setValue(ThermalRow::temp(last->max.battery), Theme::ink());
    QStringList parts{m_heading->text(), m_chip->text(), m_ssd->text(), m_battery->text()};
    // m_label exists only in the standalone row, so the temperature word joins the accessible name
    // only where it is also drawn.
    if (m_label)
        parts.prepend(L(QStringLiteral("温度")));
    setAccessibleName(parts.join(QLatin1Char(' ')));
    if (parentWidget())
        show();
}

bool ClosedThermalRow::event(QEvent* event)
{
    // refresh sees the new parent here because Qt sends ParentChange after the parent has been
    // set.
    if (event->type() == QEvent::ParentChange)
        refresh();
    return QWidget::event(event);
}
