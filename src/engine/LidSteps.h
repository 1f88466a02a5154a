#pragma once

#include <QObject>
#include <QString>

#include <optional>

// The lid-closed and administrator steps, one at a time: a step shows its busy text while it runs
// and owns it through a token. A completion of an earlier step finds its token outdated and leaves
// both the text and the state alone.
class LidSteps : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    std::optional<QString> busyText() const { return m_busyText; }
    bool isBusy() const { return m_busyText.has_value(); }

    // Starts a step with `busyText`; an earlier step still running is overtaken.
    quint64 begin(const QString& busyText);
    // True when `token` is the latest step's: its busy text goes.
    bool end(quint64 token);

Q_SIGNALS:
    void busyTextChanged();

private:
    void setBusyText(std::optional<QString> text);

    std::optional<QString> m_busyText;
    quint64 m_token = 0;
};
