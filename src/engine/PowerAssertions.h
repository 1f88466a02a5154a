#pragma once

#include <QList>
#include <QString>

class PowerAssertionService;

// Keeps the machine awake for the life of a run with named power assertions. The run controller
// owns the one instance; it acquires when a run begins or resumes from waiting and releases
// when the run finishes or starts to wait.
class PowerAssertions {
public:
    // The name the system's list of assertions shows for each of ours.
    static inline const QString name = QStringLiteral("Tavrel app");

    // The service outlives the assertions.
    explicit PowerAssertions(PowerAssertionService& service) : m_service(service) {}
    PowerAssertions(const PowerAssertions&) = delete;
    PowerAssertions& operator=(const PowerAssertions&) = delete;

    // Takes the two system types and, with preventDisplay, the display type; true when all are
    // held. Never leaves a partial set: at the first refusal everything is given back.
    bool acquire(bool preventDisplay);
    // Gives back every held assertion; harmless with nothing held.
    void release();

    // The held assertions, in the order they were created.
    const QList<quint32>& ids() const { return m_ids; }

private:
    PowerAssertionService& m_service;
    QList<quint32> m_ids;
};
