#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QUuid>

#include <optional>

// The self-test's progress as its window shows it: the runner writes it, the view observes it.
// Main thread only.
class SelfTestState : public QObject {
    Q_OBJECT

public:
    // One result row.
    struct Item {
        QUuid id;
        bool ok = false;
        QString title;
        std::optional<QString> detail;
    };

    // rounds: how many rounds this run has (the self-test's own count).
    explicit SelfTestState(int rounds, QObject* parent = nullptr);

    int total = 1; // cases in one round; not observed

    const QList<Item>& items() const { return m_items; }
    int step() const { return m_step; }
    int round() const { return m_round; }
    const std::optional<QString>& current() const { return m_current; }
    bool finished() const { return m_finished; }
    int rounds() const { return m_rounds; }

    void add(bool ok, const QString& title, const std::optional<QString>& detail = std::nullopt);
    void setStep(int step);
    void setRound(int round);
    void setCurrent(const std::optional<QString>& current);
    void setFinished(bool finished);

    int totalSteps() const { return total * m_rounds; }
    int stepInRound() const { return m_step - (m_round - 1) * total; }
    int passed() const;
    int failed() const { return static_cast<int>(m_items.size()) - passed(); }

Q_SIGNALS:
    void itemsChanged();
    void stepChanged();
    void roundChanged();
    void currentChanged();
    void finishedChanged();

private:
    int m_rounds;
    QList<Item> m_items;
    int m_step = 0;
    int m_round = 1;
    std::optional<QString> m_current;
    bool m_finished = false;
};
