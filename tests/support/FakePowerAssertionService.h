#pragma once

#include "platform/PowerAssertionService.h"

#include <QList>
#include <QMap>

// Power assertions for tests: records what is held, and refuses the types it is told to.
class FakePowerAssertionService : public PowerAssertionService {
public:
    struct Assertion {
        quint32 id;
        QString type;
        QString name;
    };

    Created create(const QString& type, const QString& name) override
    {
        ++createCalls;
        if (refusals.contains(type))
            return {refusals.value(type), 0};
        const quint32 id = m_nextId++;
        held << Assertion{id, type, name};
        return {0, id};
    }

    void release(quint32 id) override
    {
        releases << id;
        held.removeIf([id](const Assertion& a) { return a.id == id; });
    }

    QStringList heldTypes() const
    {
        QStringList types;
        for (const Assertion& a : held)
            types << a.type;
        return types;
    }

    QMap<QString, int> refusals; // type -> code to answer with
    QList<Assertion> held;
    QList<quint32> releases;
    int createCalls = 0;

private:
    quint32 m_nextId = 100;
};
