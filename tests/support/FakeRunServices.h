#pragma once

#include "engine/DisplayDimmer.h"
#include "engine/LidControl.h"
#include "engine/RunAlerts.h"
#include "engine/RunNotices.h"
#include "engine/RunTimer.h"
#include "engine/TouchIDControl.h"
#include "platform/RunningApps.h"
#include "services/LockFile.h"
#include "support/FakeRunningApps.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <deque>
#include <functional>
#include <memory>
#include <optional>

// The run controller's seams as tests drive them: timers fired by hand, lid-closed steps whose
// completions the test delivers, scripted alert answers, recorded notices.

// Timers that fire only when the test says so.
class FakeTimerFactory : public TimerFactory {
public:
    struct Entry {
        std::chrono::milliseconds interval;
        std::function<void()> fire;
        bool alive = true;
    };

    std::unique_ptr<RunTimer> start(std::chrono::milliseconds interval, std::function<void()> fire) override
    {
        auto entry = std::make_shared<Entry>(Entry{interval, std::move(fire)});
        m_entries.push_back(entry);
        return std::make_unique<Handle>(entry);
    }

    // The timers still running, oldest first.
    int running() const
    {
        int count = 0;
        for (const auto& entry : m_entries)
            count += entry->alive ? 1 : 0;
        return count;
    }
    std::optional<std::chrono::milliseconds> lastInterval() const
    {
        if (m_entries.empty())
            return std::nullopt;
        return m_entries.back()->interval;
    }
    // Fires every running timer once; a timer stopped by an earlier one in the same round is skipped.
    void fireAll()
    {
        const auto entries = m_entries;
        for (const auto& entry : entries) {
            if (entry->alive) {
                const auto fire = entry->fire; // the firing may stop its own timer
                fire();
            }
        }
    }
    // `seconds` times: the clock moves on by one second, then every running timer fires.
    void advance(QDateTime& clock, int seconds)
    {
        for (int i = 0; i < seconds; ++i) {
            clock = clock.addSecs(1);
            fireAll();
        }
    }

private:
    class Handle : public RunTimer {
    public:
        explicit Handle(std::shared_ptr<Entry> entry) : m_entry(std::move(entry)) {}
        ~Handle() override { m_entry->alive = false; }

    private:
        std::shared_ptr<Entry> m_entry;
    };

    std::vector<std::shared_ptr<Entry>> m_entries;
};

// Lid-closed steps held until the test completes them.
class FakeLidControl : public LidControl {
public:
    void start(qint32 pid, std::function<void(AdminResult)> completion) override
    {
        startPids << pid;
        pendingStarts.push_back(std::move(completion));
    }
    void release(bool sleepIfClosed, std::function<void(bool)> completion) override
    {
        releases << sleepIfClosed;
        pendingReleases.push_back(std::move(completion));
    }
    void restoreLeftover(std::function<void(AdminResult)> completion) override
    {
        pendingRestores.push_back(std::move(completion));
    }
    std::optional<bool> disabledNow() override { return disabled; }

    // Delivers the oldest pending start's result.
    void completeStart(const AdminResult& result)
    {
        auto completion = std::move(pendingStarts.front());
        pendingStarts.pop_front();
        completion(result);
    }
    void completeRelease(bool ok)
    {
        auto completion = std::move(pendingReleases.front());
        pendingReleases.pop_front();
        completion(ok);
    }

    std::optional<bool> disabled = true;
    QList<qint32> startPids;
    QList<bool> releases;
    std::deque<std::function<void(AdminResult)>> pendingStarts;
    std::deque<std::function<void(bool)>> pendingReleases;
    std::deque<std::function<void(AdminResult)>> pendingRestores;
};

// Alerts answered from a script; each question takes the next answer (false when none is left).
class FakeRunAlerts : public RunAlerts {
public:
    struct Asked {
        QString kind; // "info", "stopOther", "continueWithoutLid"
        QString first;
        QString second;
    };

    void info(const QString& title, const QString& text) override
    {
        asked.append({QStringLiteral("info"), title, text});
    }
    bool confirmStopOther(const LockInfo& info) override
    {
        asked.append({QStringLiteral("stopOther"), QString::number(info.pid), info.label});
        return next();
    }
    bool askContinueWithoutLid(const QString& detail, const std::optional<QString>& reason) override
    {
        asked.append({QStringLiteral("continueWithoutLid"), detail, reason.value_or(QStringLiteral("<none>"))});
        return next();
    }

    QList<Asked> asked;
    std::deque<bool> answers;

private:
    bool next()
    {
        if (answers.empty())
            return false;
        const bool answer = answers.front();
        answers.pop_front();
        return answer;
    }
};

class FakeRunNotices : public RunNotices {
public:
    struct Phone {
        QString topic;
        QString title;
        QString body;
        int priority = 0;
    };

    void toMac(const QString& body, const QString& category) override { mac.append({body, category}); }
    void toPhone(const QString& topic, const QString& title, const QString& body, int priority) override
    {
        phone.append({topic, title, body, priority});
    }

    QList<std::pair<QString, QString>> mac; // body, category
    QList<Phone> phone;
};

class FakeTouchIDControl : public TouchIDControl {
public:
    bool isEnabled() override { return enabled; }
    TouchIDSudo::Availability availability() override { return available; }
    AdminResult apply(bool enable, const QString& password) override
    {
        applied.append({enable, password});
        return result;
    }
    QString file() override { return pamFile; }

    bool enabled = false;
    TouchIDSudo::Availability available = TouchIDSudo::Availability::unavailable(QStringLiteral("no sensor"));
    AdminResult result = AdminResult::ok();
    QList<std::pair<bool, QString>> applied;
    QString pamFile = QStringLiteral("/test/pam.d/sudo");
};

// Counts what the controller asks of its dimmer; the counts outlive the dimmer it owns.
class FakeDisplayDimmer : public DisplayDimmer {
public:
    struct Counts {
        QList<double> updates;
        int restores = 0;
        bool idleReadable = true; // what update answers
    };

    explicit FakeDisplayDimmer(std::shared_ptr<Counts> counts) : m_counts(std::move(counts)) {}

    bool update(double threshold) override
    {
        m_counts->updates << threshold;
        return m_counts->idleReadable;
    }
    void restore() override { ++m_counts->restores; }

private:
    std::shared_ptr<Counts> m_counts;
};
