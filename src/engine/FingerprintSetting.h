#pragma once

#include "engine/PublishValue.h"
#include "services/AdminResult.h"
#include "services/TouchIDSudo.h"

#include <QObject>
#include <QString>

#include <optional>

class TouchIDControl;

// The fingerprint setting of sudo: whether it is on, whether the machine can use it, and the
// password sheet that changes it (its target, the write in progress and its error). The write runs
// on the thread pool; only its result comes back to the main thread.
class FingerprintSetting : public QObject {
    Q_OBJECT

public:
    explicit FingerprintSetting(TouchIDControl& control, QObject* parent = nullptr);

    bool isEnabled() const { return m_enabled; }
    std::optional<bool> target() const { return m_target; }
    bool isWorking() const { return m_working; }
    std::optional<QString> error() const { return m_error; }
    TouchIDSudo::Availability availability() const { return m_availability; }

    // On, and the sensor usable now (asked afresh, not the published value).
    bool confirms() const;
    bool isBlocked() const { return m_availability.kind == TouchIDSudo::Availability::Kind::unavailable; }

    void refreshAvailability();
    void refresh();
    // Opens the sheet for a change to `on`; nothing while a write runs or when it is already so.
    void request(bool on);
    void apply(const QString& password);
    void cancel();

    // Only the snapshot mode sets the sheet's state directly.
    void snapshotSet(std::optional<bool> target, bool working, const std::optional<QString>& error);

Q_SIGNALS:
    void enabledChanged();
    void targetChanged();
    void workingChanged();
    void errorChanged();
    void availabilityChanged();

private:
    template <typename T, typename U> void publish(T& field, U&& value, void (FingerprintSetting::*changed)())
    {
        publishValue(this, field, std::forward<U>(value), changed);
    }
    void applied(bool target, const AdminResult& result);

    TouchIDControl& m_control;
    bool m_enabled = false;
    std::optional<bool> m_target;
    bool m_working = false;
    std::optional<QString> m_error;
    TouchIDSudo::Availability m_availability;
};
