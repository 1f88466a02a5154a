/*
 * Works in two steps: list() walks the three sysfs classes and records each value file with its
 * name and divisor, and read() opens those files and turns their integers into degrees. The split
 * lets a caller keep the list and repeat only the cheap second step. Names for hwmon sensors and
 * thermal zones are settled while listing, those of batteries while reading, because their numbers
 * depend on which ones answer.
 */
#include "platform/TemperatureSensors.h"

#include "platform/SysfsFile.h"

#include <QDir>
#include <QFile>

#include <algorithm>
#include <optional>

namespace {

enum class Kind { chip, ssd, battery, other };

// Appends the tag the summary groups by: "hwmon2/temp1" as a chip becomes "hwmon2/temp1 tdie". The
// kind "other" leaves the name as it is.
QString tagged(const QString& name, Kind kind)
{
    switch (kind) {
    case Kind::chip:
        return name + QLatin1Char(' ') + QLatin1String(TemperatureSensors::chipTag);
    case Kind::ssd:
        return name + QLatin1Char(' ') + QLatin1String(TemperatureSensors::ssdTag);
    case Kind::battery:
        return name + QLatin1Char(' ') + QLatin1String(TemperatureSensors::batteryTag);
    case Kind::other:
        break;
    }
    return name;
}

// Sorted as text, so "hwmon10" comes before "hwmon2"; this order carries through to the values.
QStringList subfolders(const QString& dir, const QString& pattern)
{
    // Class folders hold links to the devices; links to folders count as folders here.
    return QDir(dir).entryList({pattern}, QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
}

// Processor packages, cores and dies, by the driver or thermal zone name.
bool isProcessor(const QByteArray& name)
{
    const QByteArray lower = name.toLower();
    static const QByteArrayList exact{"coretemp", "k10temp", "zenpower", "x86_pkg_temp", "tcpu"};
    // The prefixes take in names such as "cpu-thermal" or "soc_thermal", and the lower-casing
    // makes "TCPU" match too.
    return exact.contains(lower) || lower.startsWith("cpu") || lower.startsWith("soc");
}

bool isDrive(const QByteArray& name)
{
    return name == "nvme" || name == "drivetemp";
}

Kind hwmonKind(const QByteArray& name)
{
    if (isProcessor(name))
        return Kind::chip;
    if (isDrive(name))
        return Kind::ssd;
    return Kind::other;
}

// "temp3" of "temp3_input"; empty for any other name.
QString sensorOf(const QString& file)
{
    static const QString suffix = QStringLiteral("_input");
    if (!file.startsWith(QLatin1String("temp")) || !file.endsWith(suffix))
        return {};
    // For "temp12_input", 12 characters long, this takes 12 - 4 - 6 = 2 characters from position
    // 4: "12". "temp_input" leaves none and is rejected below.
    const QStringView digits = QStringView(file).mid(4, file.size() - 4 - suffix.size());
    if (digits.isEmpty() || !std::all_of(digits.begin(), digits.end(), [](QChar c) { return c.isDigit(); }))
        return {};
    return file.left(file.size() - suffix.size());
}

std::optional<QByteArray> labelOf(const QString& dir, const QString& sensor)
{
    return SysfsFile::text(dir + sensor + QStringLiteral("_label"));
}

TemperatureFile fileOf(const QString& path, QString name, int divisor = 1000)
{
    return {QFile::encodeName(path), std::move(name), divisor, false};
}

void listHwmon(const QString& sysRoot, QList<TemperatureFile>& out)
{
    const QString base = sysRoot + QStringLiteral("/class/hwmon/");
    for (const QString& device : subfolders(base, QStringLiteral("hwmon*"))) {
        const QString dir = base + device + QLatin1Char('/');
        // A device without a readable name is still listed, as kind "other".
        const Kind kind = hwmonKind(SysfsFile::text(dir + QStringLiteral("name")).value_or(QByteArray()));
        QStringList sensors;
        for (const QString& file : QDir(dir).entryList({QStringLiteral("temp*_input")}, QDir::Files, QDir::Name)) {
            if (const QString sensor = sensorOf(file); !sensor.isEmpty())
                sensors << sensor;
        }
        // Some AMD processors report a control value above the die's own temperature beside it.
        const bool hasDie = std::any_of(sensors.begin(), sensors.end(),
                                        [&dir](const QString& sensor) { return labelOf(dir, sensor) == "Tdie"; });
        for (const QString& sensor : sensors) {
            // Tctl is dropped only when the same device also has a Tdie; a processor that offers
            // Tctl alone keeps it.
            if (hasDie && labelOf(dir, sensor) == "Tctl")
                continue;
            out.append(
                fileOf(dir + sensor + QStringLiteral("_input"), tagged(device + QLatin1Char('/') + sensor, kind)));
        }
    }
}

void listThermalZones(const QString& sysRoot, QList<TemperatureFile>& out)
{
    const QString base = sysRoot + QStringLiteral("/class/thermal/");
    for (const QString& zone : subfolders(base, QStringLiteral("thermal_zone*"))) {
        const QString dir = base + zone + QLatin1Char('/');
        const QByteArray type = SysfsFile::text(dir + QStringLiteral("type")).value_or(QByteArray());
        out.append(fileOf(dir + QStringLiteral("temp"), tagged(zone, isProcessor(type) ? Kind::chip : Kind::other)));
    }
}

// The machine's own batteries; a mouse's or a headset's battery has the scope "Device".
void listBatteries(const QString& sysRoot, QList<TemperatureFile>& out)
{
    const QString base = sysRoot + QStringLiteral("/class/power_supply/");
    for (const QString& supply : subfolders(base, QStringLiteral("*"))) {
        const QString dir = base + supply + QLatin1Char('/');
        // An unreadable type is unequal to "Battery" and skips the supply, whereas an unreadable
        // scope below is unequal to "Device" and keeps it.
        if (SysfsFile::text(dir + QStringLiteral("type")) != "Battery")
            continue;
        if (SysfsFile::text(dir + QStringLiteral("scope")) == "Device")
            continue;
        // Battery files count tenths of a degree: 312 is 31.2. The name stays empty because read()
        // numbers the batteries. Whether the file exists is not checked here; a battery without
        // one turns up as unread.
        TemperatureFile file = fileOf(dir + QStringLiteral("temp"), {}, 10);
        file.battery = true;
        out.append(file);
    }
}

} // namespace

namespace TemperatureSensors {

QList<TemperatureValue> read(const QString& sysRoot)
{
    return read(list(sysRoot));
}

QList<TemperatureFile> list(const QString& sysRoot)
{
    QList<TemperatureFile> files;
    listHwmon(sysRoot, files);
    listThermalZones(sysRoot, files);
    listBatteries(sysRoot, files);
    return files;
}

QList<TemperatureValue> read(const QList<TemperatureFile>& files, QList<qsizetype>* unread)
{
    QList<TemperatureValue> values;
    values.reserve(files.size());
    int batteries = 0;
    for (qsizetype i = 0; i < files.size(); ++i) {
        const TemperatureFile& file = files[i];
        const auto units = SysfsFile::nativeInteger(file.path);
        if (!units) {
            // Indexes are added in rising order; TemperatureReader::relist() relies on that when
            // it removes entries from the back.
            if (unread)
                unread->append(i);
            continue;
        }
        // The number goes up only after a successful read, so there are no gaps: if the first of
        // two batteries fails, the second becomes "power_supply0".
        const QString name = file.battery
                                 ? tagged(QStringLiteral("power_supply") + QString::number(batteries++), Kind::battery)
                                 : file.name;
        // Converted before dividing, so that 45500 / 1000 gives 45.5 and not 45.
        values.append({name, double(*units) / file.divisor});
    }
    return values;
}

} // namespace TemperatureSensors
