/*
 * Looks for the lid's state in three places in turn: logind's property, UPower's property and the
 * kernel's lid files under m_procRoot. The first that knows decides. The two bus properties are
 * cached by BusFlag objects, which also drive the change callback; the files are read anew when
 * asked and announce nothing.
 */
#include "platform/LinuxLidSensor.h"

#include "platform/BusFlag.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

namespace {

BusFlag* follow(const QDBusConnection& bus, BusFlag::Address address)
{
    auto* flag = new BusFlag(bus, std::move(address));
    // A sensor in a static variable outlives the application object, so the flag is deleted when
    // the application goes. With the flag as context, the connection ends if the sensor deletes it
    // first.
    if (QCoreApplication* app = QCoreApplication::instance())
        QObject::connect(
            app, &QObject::destroyed, flag, [flag] { delete flag; }, Qt::DirectConnection);
    return flag;
}

std::optional<bool> valueOf(BusFlag* flag)
{
    return flag ? flag->value() : std::nullopt;
}

} // namespace

LinuxLidSensor::LinuxLidSensor(QDBusConnection bus, QString procRoot)
    : m_logind(follow(bus, {QStringLiteral("org.freedesktop.login1"), QStringLiteral("/org/freedesktop/login1"),
                            QStringLiteral("org.freedesktop.login1.Manager"), QStringLiteral("LidClosed")})),
      m_upower(follow(bus, {QStringLiteral("org.freedesktop.UPower"), QStringLiteral("/org/freedesktop/UPower"),
                            QStringLiteral("org.freedesktop.UPower"), QStringLiteral("LidIsClosed")})),
      m_procRoot(std::move(procRoot))
{
}

LinuxLidSensor::~LinuxLidSensor()
{
    delete m_logind.data();
    delete m_upower.data();
}

std::optional<bool> LinuxLidSensor::closed()
{
    // Tests for an answer, not for true: an open lid reported by logind ends the search here.
    if (auto logind = valueOf(m_logind))
        return logind;
    if (auto upower = valueOf(m_upower))
        return upower;
    return acpiButton();
}

void LinuxLidSensor::setOnChange(std::function<void()> onChange)
{
    // Both flags call the same function object, so any state it holds is common to them.
    auto shared = std::make_shared<std::function<void()>>(std::move(onChange));
    for (BusFlag* flag : {m_logind.data(), m_upower.data()}) {
        if (!flag)
            continue;
        // Cuts every receiver of changed(), so a new callback replaces the old one and an empty
        // one just removes it.
        QObject::disconnect(flag, &BusFlag::changed, nullptr, nullptr);
        if (*shared)
            QObject::connect(flag, &BusFlag::changed, flag, [shared] { (*shared)(); });
    }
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
        // One closed lid decides at once, while an open one is only remembered because a later
        // folder may hold a closed one. With LID0 open and LID1 closed the answer is true; with no
        // readable state file it stays absent.
        if (text.contains("closed"))
            return true;
        if (text.contains("open"))
            answer = false;
    }
    return answer;
}
