/*
 * Checks a reader that keeps its sensor files between reads against a listing made from scratch:
 * the tests change a temporary sys tree and compare read() with TemperatureSensors::read() on that
 * same tree. The fixture owns the tree, a reader over it and a clock that stands still until a
 * test moves m_now, so the test decides when the reader may look for new sensors. Changed values
 * and removals have to show at the very next read, while additions wait until
 * TemperatureReader::relistPeriod has passed.
 */
#include "platform/TemperatureReader.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;

const QString data = QStringLiteral(TAVREL_TEST_DATA "/readings/");

// A writable copy of a fixture sys tree and a reader over it whose clock the test moves.
class TemperatureReaderTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }

    QString copyOf(const QString& fixture)
    {
        const QString from = data + fixture + QStringLiteral("/sys");
        QDirIterator it(from, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString file = it.next();
            // The remainder keeps its leading slash: ".../laptop/sys/class/x" becomes "/class/x"
            // behind root().
            const QString to = root() + file.mid(from.size());
            // QFile::copy creates no folders and does not overwrite, so the folder has to exist
            // and the target must not.
            QDir().mkpath(QFileInfo(to).path());
            EXPECT_TRUE(QFile::copy(file, to)) << to.toStdString();
        }
        return root();
    }
    QString root() const { return m_dir.path() + QStringLiteral("/sys"); }
    void put(const QString& path, const QByteArray& content)
    {
        const QString file = root() + QStringLiteral("/class/") + path;
        QDir().mkpath(QFileInfo(file).path());
        QFile out(file);
        // Truncating lets put() with empty content leave an empty file, which is how a test
        // silences a sensor.
        ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(content);
    }
    void remove(const QString& path) { QDir(root() + QStringLiteral("/class/") + path).removeRecursively(); }
    void removeFile(const QString& path) { QFile::remove(root() + QStringLiteral("/class/") + path); }
    QList<TemperatureValue> fresh() const { return TemperatureSensors::read(root()); }
    QStringList names(const QList<TemperatureValue>& values) const
    {
        QStringList out;
        for (const TemperatureValue& v : values)
            out << v.name;
        return out;
    }

    // The order of these members matters: the initializer of m_reader calls root(), which needs
    // m_dir. The reader is built before a test body has put anything into the tree.
    QTemporaryDir m_dir;
    std::chrono::steady_clock::time_point m_now{};
    TemperatureReader m_reader{root(), [this] { return m_now; }};
};

} // namespace

TEST_F(TemperatureReaderTest, ReadsAsAFreshListingDoesAsValuesChange)
{
    for (const char* fixture : {"laptop", "desktop"}) {
        // Only the folder goes; m_dir keeps its path, so the next line can make it again, empty
        // for the second fixture.
        m_dir.remove();
        ASSERT_TRUE(QDir().mkpath(m_dir.path()));
        copyOf(QString::fromLatin1(fixture));
        // A reader for each fixture, so that nothing kept from the laptop tree reaches the desktop
        // one.
        TemperatureReader reader(root(), [this] { return m_now; });
        ASSERT_FALSE(fresh().isEmpty()) << fixture;
        EXPECT_EQ(reader.read(), fresh()) << fixture;
        // The kept files give the values of the moment, control values and device batteries still left out.
        const bool laptop = QByteArray(fixture) == "laptop";
        put(laptop ? QStringLiteral("hwmon/hwmon3/temp1_input") : QStringLiteral("hwmon/hwmon0/temp1_input"),
            "71000\n");
        if (laptop)
            put(QStringLiteral("power_supply/BAT0/temp"), "333\n");
        m_now += 10s;
        EXPECT_EQ(reader.read(), fresh()) << fixture;
    }
}

TEST_F(TemperatureReaderTest, RemovedDeviceOrSensorIsDroppedAtTheNextRead)
{
    copyOf(QStringLiteral("laptop"));
    put(QStringLiteral("power_supply/BAT1/type"), "Battery\n");
    put(QStringLiteral("power_supply/BAT1/temp"), "290\n");
    // This read makes the reader keep its files. The clock never moves in this test, so what
    // follows cannot depend on the period running out.
    ASSERT_EQ(m_reader.read(), fresh());
    ASSERT_TRUE(names(fresh()).contains(QStringLiteral("power_supply1 battery")));

    remove(QStringLiteral("hwmon/hwmon2"));
    EXPECT_EQ(m_reader.read(), fresh());
    removeFile(QStringLiteral("hwmon/hwmon3/temp2_input"));
    EXPECT_EQ(m_reader.read(), fresh());
    // The second battery takes the first one's number, as a fresh listing numbers them.
    remove(QStringLiteral("power_supply/BAT0"));
    const QList<TemperatureValue> values = m_reader.read();
    EXPECT_EQ(values, fresh());
    EXPECT_TRUE(names(values).contains(QStringLiteral("power_supply0 battery")));
    EXPECT_FALSE(names(values).contains(QStringLiteral("power_supply1 battery")));
    // A sensor that stops answering is left out, as a fresh listing leaves it out.
    put(QStringLiteral("thermal/thermal_zone1/temp"), "");
    EXPECT_EQ(m_reader.read(), fresh());
}

TEST_F(TemperatureReaderTest, AddedSensorAppearsAfterThePeriod)
{
    copyOf(QStringLiteral("laptop"));
    const QList<TemperatureValue> before = m_reader.read();
    put(QStringLiteral("hwmon/hwmon5/name"), "drivetemp\n");
    put(QStringLiteral("hwmon/hwmon5/temp1_input"), "38000\n");
    put(QStringLiteral("hwmon/hwmon4/temp1_input"), "45000\n"); // the sensor that did not answer before
    // One value from the new hwmon5 and one from hwmon4, which had the file's place but gave no
    // value.
    ASSERT_EQ(fresh().size(), before.size() + 2);

    // Both sides of the limit: one second short still gives the old list, exactly relistPeriod
    // gives the new one.
    m_now += TemperatureReader::relistPeriod - 1s;
    EXPECT_EQ(m_reader.read(), before);
    m_now += 1s;
    EXPECT_EQ(m_reader.read(), fresh());
}

TEST_F(TemperatureReaderTest, ControlValueStaysOutOnceTheDieAppears)
{
    put(QStringLiteral("hwmon/hwmon0/name"), "k10temp\n");
    put(QStringLiteral("hwmon/hwmon0/temp1_input"), "55000\n");
    put(QStringLiteral("hwmon/hwmon0/temp1_label"), "Tctl\n");
    ASSERT_EQ(m_reader.read(), fresh());
    // With no die temperature beside it, the control value is the only one there is and is kept.
    ASSERT_EQ(m_reader.read().size(), 1);

    put(QStringLiteral("hwmon/hwmon0/temp2_input"), "48000\n");
    put(QStringLiteral("hwmon/hwmon0/temp2_label"), "Tdie\n");
    m_now += TemperatureReader::relistPeriod;
    const QList<TemperatureValue> values = m_reader.read();
    EXPECT_EQ(values, fresh());
    EXPECT_EQ(names(values), QStringList{QStringLiteral("hwmon0/temp2 tdie")});
}

TEST_F(TemperatureReaderTest, MachineWithoutSensorsStaysEmptyUntilOneAppears)
{
    // Even a read that finds nothing starts the period, so the zone written next stays unseen
    // until the clock moves.
    EXPECT_TRUE(m_reader.read().isEmpty());
    put(QStringLiteral("thermal/thermal_zone0/type"), "x86_pkg_temp\n");
    put(QStringLiteral("thermal/thermal_zone0/temp"), "50000\n");
    EXPECT_TRUE(m_reader.read().isEmpty());
    m_now += TemperatureReader::relistPeriod;
    EXPECT_EQ(m_reader.read(), fresh());
    EXPECT_EQ(m_reader.read().size(), 1);
}
