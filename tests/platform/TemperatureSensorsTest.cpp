#include "platform/TemperatureSensors.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

const QString data = QStringLiteral(TAVREL_TEST_DATA "/readings/");

// The values whose name carries tag.
QList<double> tagged(const QList<TemperatureValue>& values, const char* tag)
{
    QList<double> out;
    for (const TemperatureValue& v : values) {
        if (v.name.contains(QLatin1String(tag)))
            out << v.value;
    }
    std::sort(out.begin(), out.end());
    return out;
}

} // namespace

TEST(TemperatureSensors, LaptopSensorsAreTaggedByWhatTheyMeasure)
{
    const QList<TemperatureValue> values = TemperatureSensors::read(data + QStringLiteral("laptop/sys"));
    // coretemp's package and cores, and the processor package zone.
    EXPECT_EQ(tagged(values, TemperatureSensors::chipTag), (QList<double>{58.0, 62.0, 63.0, 64.0}));
    EXPECT_EQ(tagged(values, TemperatureSensors::ssdTag), (QList<double>{40.85, 41.85, 44.85}));
    // The machine's battery only: the mouse's battery has the scope "Device".
    EXPECT_EQ(tagged(values, TemperatureSensors::batteryTag), (QList<double>{30.5}));
    // The ACPI zone (twice: hwmon and thermal) and the battery's own hwmon stay untagged; the
    // unreadable wireless sensor is left out.
    EXPECT_EQ(values.size(), 4 + 3 + 1 + 3);
}

TEST(TemperatureSensors, AmdControlValueGivesWayToTheDieTemperature)
{
    const QList<TemperatureValue> values = TemperatureSensors::read(data + QStringLiteral("desktop/sys"));
    EXPECT_EQ(tagged(values, TemperatureSensors::chipTag), (QList<double>{48.5, 51.0}));
    EXPECT_TRUE(tagged(values, TemperatureSensors::ssdTag).isEmpty());
    EXPECT_TRUE(tagged(values, TemperatureSensors::batteryTag).isEmpty());
}

TEST(TemperatureSensors, UntaggedNamesNeverLookLikeATag)
{
    // Driver names and labels stay out of the names, so "Tdie" or "battery" in them cannot mislead.
    for (const TemperatureValue& v : TemperatureSensors::read(data + QStringLiteral("laptop/sys"))) {
        const int tags = int(v.name.contains(QLatin1String("tdie"))) + int(v.name.contains(QLatin1String("NAND"))) +
                         int(v.name.toLower().contains(QLatin1String("battery")));
        EXPECT_LE(tags, 1) << v.name.toStdString();
    }
}

TEST(TemperatureSensors, MachineWithoutSensorsGivesAnEmptyList)
{
    QTemporaryDir empty;
    EXPECT_TRUE(TemperatureSensors::read(empty.path()).isEmpty());
    EXPECT_TRUE(TemperatureSensors::read(QStringLiteral("/nonexistent/tavrel")).isEmpty());
}
