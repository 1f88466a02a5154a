/*
 * Carries a change of the fingerprint setting from the request to the checked result. request sets
 * the target, apply hands it with the password to the thread pool, and applied reads the real
 * state back and then closes the sheet or leaves it open, with an error unless the user cancelled.
 * m_working bars another request, apply or cancel until the result is in.
 */
#include "engine/FingerprintSetting.h"

#include "engine/TouchIDControl.h"
#include "model/L.h"
#include "services/CommandRunner.h"

#include <QPointer>
#include <QThreadPool>

FingerprintSetting::FingerprintSetting(TouchIDControl& control, QObject* parent)
    : QObject(parent), m_control(control), m_enabled(control.isEnabled()), m_availability(control.availability())
{
}

bool FingerprintSetting::confirms() const
{
    return m_enabled && m_control.availability().kind == TouchIDSudo::Availability::Kind::available;
}

void FingerprintSetting::refreshAvailability()
{
    publish(m_availability, m_control.availability(), &FingerprintSetting::availabilityChanged);
}

void FingerprintSetting::refresh()
{
    publish(m_enabled, m_control.isEnabled(), &FingerprintSetting::enabledChanged);
    refreshAvailability();
}

// The sheet stays open while a target is set.
void FingerprintSetting::request(bool on)
{
    if (m_working || on == m_enabled)
        return;
    // An error left from an earlier attempt goes before the sheet opens.
    publish(m_error, std::optional<QString>(), &FingerprintSetting::errorChanged);
    publish(m_target, std::optional(on), &FingerprintSetting::targetChanged);
}

void FingerprintSetting::cancel()
{
    // A write under way is not called off, so the sheet waits for its result.
    if (m_working)
        return;
    publish(m_target, std::optional<bool>(), &FingerprintSetting::targetChanged);
    publish(m_error, std::optional<QString>(), &FingerprintSetting::errorChanged);
}

// sudo blocks, so it runs on the thread pool; only the result comes back to the main thread.
void FingerprintSetting::apply(const QString& password)
{
    if (!m_target || m_working || password.isEmpty())
        return;
    publish(m_working, true, &FingerprintSetting::workingChanged);
    publish(m_error, std::optional<QString>(), &FingerprintSetting::errorChanged);
    // Copied on the main thread, so that the worker reads no member of this object.
    const bool target = *m_target;
    // This object may be gone when the result arrives; the pointer is then null and the result is
    // dropped.
    std::function<void(AdminResult)> done = [self = QPointer(this), target](AdminResult result) {
        if (self)
            self->applied(target, result);
    };
    // The worker holds the control and not this object, so the control must live until the write
    // has returned.
    TouchIDControl* control = &m_control;
    QThreadPool::globalInstance()->start([control, target, password, done = std::move(done)] {
        const AdminResult result = control->apply(target, password);
        onMain([done, result] { done(result); });
    });
}

void FingerprintSetting::applied(bool target, const AdminResult& result)
{
    publish(m_working, false, &FingerprintSetting::workingChanged);
    // Read back whatever the result, because the ok case compares the real state with the target.
    publish(m_enabled, m_control.isEnabled(), &FingerprintSetting::enabledChanged);
    refreshAvailability();
    switch (result.kind) {
    case AdminResult::Kind::cancelled:
        return; // the sheet stays open
    case AdminResult::Kind::failed:
        // The target stays set, so the user can try again in the same sheet.
        publish(m_error, std::optional(result.text), &FingerprintSetting::errorChanged);
        return;
    case AdminResult::Kind::ok:
        // A reported success closes the sheet only when the state read back matches the target;
        // otherwise the error names the file.
        if (m_enabled == target) {
            publish(m_target, std::optional<bool>(), &FingerprintSetting::targetChanged);
            return;
        }
        publish(m_error,
                std::optional(
                    L(QStringLiteral("書き込みは終わりましたが、設定が変わっていません（%@）"), m_control.file())),
                &FingerprintSetting::errorChanged);
        return;
    }
}

void FingerprintSetting::snapshotSet(std::optional<bool> target, bool working, const std::optional<QString>& error)
{
    publish(m_target, target, &FingerprintSetting::targetChanged);
    publish(m_working, working, &FingerprintSetting::workingChanged);
    publish(m_error, error, &FingerprintSetting::errorChanged);
}
