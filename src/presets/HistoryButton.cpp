/*
 * Opens and closes a popover that holds a history list made anew for each opening, so it starts
 * from the model's current state. The popover pointer is a QPointer, which turns null when the
 * popover is deleted, and the other methods rest on that.
 */
#include "presets/HistoryButton.h"

#include "engine/AppModel.h"
#include "model/L.h"
#include "presets/HistoryList.h"
#include "ui/Theme.h"

HistoryButton::HistoryButton(AppModel& model, SampleRecorder& samples, QWidget* parent,
                             std::function<QDateTime()> clock)
    : IconButton(QStringLiteral("history"), 20, 32, Theme::sub(), parent), m_model(model), m_samples(samples),
      m_clock(std::move(clock))
{
    const QString help = L(QStringLiteral("最近の履歴"));
    setHelp(help, help);
    connect(this, &QAbstractButton::clicked, this, &HistoryButton::toggle);
}

void HistoryButton::closePopover()
{
    if (m_popover)
        m_popover->close();
}

HistoryList* HistoryButton::list() const
{
    return m_popover ? qobject_cast<HistoryList*>(m_popover->content()) : nullptr;
}

void HistoryButton::toggle()
{
    if (isShown()) {
        m_popover->close();
        return;
    }
    // The popover closes (and goes) on a click elsewhere; the pointer then reads null again.
    auto* list = new HistoryList(
        m_model, m_samples, [this] { closePopover(); }, m_clock);
    m_popover = new Popover(this, list);
    // deleteLater waits for the event loop, so the popover is not destroyed inside its own signal.
    connect(m_popover, &Popover::closed, m_popover, &QWidget::deleteLater);
    m_popover->present();
}
