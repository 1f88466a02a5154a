/*
 * Keeps the self-test's progress and result rows and signals their changes, so that a view can
 * follow the runner without polling.
 */
#include "selftest/SelfTestState.h"

#include <algorithm>

SelfTestState::SelfTestState(int rounds, QObject* parent) : QObject(parent), m_rounds(rounds) {}

void SelfTestState::add(bool ok, const QString& title, const std::optional<QString>& detail)
{
    m_items.append(Item{QUuid::createUuid(), ok, title, detail});
    Q_EMIT itemsChanged();
}

// Like the other setters, this stays silent when the value is unchanged: setRound(1) on a fresh
// state emits nothing.
void SelfTestState::setStep(int step)
{
    if (step == m_step)
        return;
    m_step = step;
    Q_EMIT stepChanged();
}

void SelfTestState::setRound(int round)
{
    if (round == m_round)
        return;
    m_round = round;
    Q_EMIT roundChanged();
}

void SelfTestState::setCurrent(const std::optional<QString>& current)
{
    if (current == m_current)
        return;
    m_current = current;
    Q_EMIT currentChanged();
}

void SelfTestState::setFinished(bool finished)
{
    if (finished == m_finished)
        return;
    m_finished = finished;
    Q_EMIT finishedChanged();
}

int SelfTestState::passed() const
{
    // Counted afresh from the rows; failed() is the remainder, so the two add up to the row count.
    return static_cast<int>(std::count_if(m_items.begin(), m_items.end(), [](const Item& item) { return item.ok; }));
}
