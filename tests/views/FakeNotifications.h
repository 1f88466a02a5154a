#pragma once

#include "platform/Notifications.h"

#include <QList>

// A notification server the test answers: probes wait until answer() is called.
class FakeNotifications : public Notifications {
public:
    void probe(std::function<void(const std::optional<QString>& error)> done) override
    {
        ++probes;
        m_pending << std::move(done);
    }
    void notify(const Message&, std::function<void(const Sent&)> done) override { done(Sent{1, {}}); }
    bool openSettings() override
    {
        ++settingsOpened;
        return opens;
    }

    // Answers every waiting probe: no error means a server is there.
    void answer(const std::optional<QString>& error = std::nullopt)
    {
        const auto pending = std::exchange(m_pending, {});
        for (const auto& done : pending)
            done(error);
    }
    bool waiting() const { return !m_pending.isEmpty(); }

    int probes = 0;
    int settingsOpened = 0;
    bool opens = true; // whether the desktop has notification settings to open

private:
    QList<std::function<void(const std::optional<QString>&)>> m_pending;
};
