#include "platform/LinuxLidSensor.h"

#include <QDBusMessage>
#include <QDBusVariant>
#include <QDir>
#include <QFile>

namespace {

// A lid read must not hold up the caller for long: the services answer at once or not at all.
constexpr int busTimeoutMs = 2000;

} // namespace

LinuxLidSensor::LinuxLidSensor(QDBusConnection bus, QString procRoot)
    : m_bus(std::move(bus)), m_procRoot(std::move(procRoot))
{
}

std::optional<bool> LinuxLidSensor::closed()
{
    if (auto logind = busFlag(QStringLiteral("org.freedesktop.login1"), QStringLiteral("/org/freedesktop/login1"),
                              QStringLiteral("org.freedesktop.login1.Manager"), QStringLiteral("LidClosed")))
        return logind;
    if (auto upower = busFlag(QStringLiteral("org.freedesktop.UPower"), QStringLiteral("/org/freedesktop/UPower"),
                              QStringLiteral("org.freedesktop.UPower"), QStringLiteral("LidIsClosed")))
        return upower;
    return acpiButton();
}

std::optional<bool> LinuxLidSensor::busFlag(const QString& service, const QString& path, const QString& interface,
                                            const QString& property) const
{
    if (!m_bus.isConnected())
        return std::nullopt;
    QDBusMessage call = QDBusMessage::createMethodCall(service, path, QStringLiteral("org.freedesktop.DBus.Properties"),
                                                       QStringLiteral("Get"));
    call << interface << property;
    const QDBusMessage reply = m_bus.call(call, QDBus::Block, busTimeoutMs);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return std::nullopt;
    const QVariant value = reply.arguments().constFirst().value<QDBusVariant>().variant();
    if (value.typeId() != QMetaType::Bool)
        return std::nullopt;
    return value.toBool();
}

// Each lid has a folder with a "state" file: "state:      open" or "state:      closed".
std::optional<bool> LinuxLidSensor::acpiButton() const
{
    const QDir lids(m_procRoot + QStringLiteral("/acpi/button/lid"));
    std::optional<bool> answer;
    for (const QString& name : lids.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
        QFile state(lids.filePath(name) + QStringLiteral("/state"));
        if (!state.open(QIODevice::ReadOnly))
            continue;
        const QByteArray text = state.readAll();
        if (text.contains("closed"))
            return true;
        if (text.contains("open"))
            answer = false;
    }
    return answer;
}
