/*
 * Numbers each step, so a late completion cannot clear a newer step's text.
 */
#include "engine/LidSteps.h"

quint64 LidSteps::begin(const QString& busyText)
{
    setBusyText(busyText);
    return ++m_token;
}

bool LidSteps::end(quint64 token)
{
    // After two begins, end(1) is refused and end(2) clears the text.
    if (token != m_token)
        return false;
    setBusyText(std::nullopt);
    return true;
}

void LidSteps::setBusyText(std::optional<QString> text)
{
    if (text == m_busyText)
        return;
    m_busyText = std::move(text);
    Q_EMIT busyTextChanged();
}
