/*
 * Checks reading the backlight from a folder tree and setting it through logind. Levels come
 * straight from the files, while changes go to the session as D-Bus calls, so the tests compare
 * the files with what the mock was told. The fixture builds two usable devices and two broken ones
 * in a temporary folder.
 */
#include "fake-desktop/FakeDesktop.h"

#include "platform/SysfsBacklight.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace FakeDesktop;

namespace {

// A small /sys/class/backlight: one folder per device.
class SysfsBacklightTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        TAVREL_REQUIRE_FAKE_DESKTOP();
        ASSERT_TRUE(root.isValid());
        device("intel_backlight", {{"type", "raw\n"}, {"brightness", "400\n"}, {"max_brightness", "1000\n"}});
        device("acpi_video0", {{"type", "firmware\n"}, {"brightness", "5\n"}, {"max_brightness", "10\n"}});
        // This one lacks its brightness file and the next has a maximum of 0, so neither gives a
        // usable level.
        device("no_value", {{"type", "platform\n"}, {"max_brightness", "10\n"}});
        device("no_steps", {{"type", "platform\n"}, {"brightness", "0\n"}, {"max_brightness", "0\n"}});
        backlight = std::make_unique<SysfsBacklight>(root.path(), connection(Bus::system));
    }

    // Makes one device folder with its files. The return type has to be void because the ASSERT
    // macros return from the function without a value.
    void device(const char* name, const QList<QPair<const char*, QByteArray>>& files)
    {
        const QString folder = root.filePath(QString::fromLatin1(name));
        ASSERT_TRUE(QDir().mkpath(folder));
        for (const auto& [file, text] : files) {
            QFile f(folder + QLatin1Char('/') + QString::fromLatin1(file));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(text);
        }
    }

    // Gives the last brightness the mock was asked to set. -1 is its answer for a device it was
    // never asked about, and -2 marks a reply without any argument, so the two stay apart.
    int mockBrightness(const QString& name)
    {
        return mockCall(Bus::system, logind, logindPath, QStringLiteral("GetBrightness"),
                        {QStringLiteral("backlight"), name})
            .arguments()
            .value(0, -2)
            .toInt();
    }

    QTemporaryDir root;
    // Declared after the folder and so destroyed before it, while the files still exist.
    std::unique_ptr<SysfsBacklight> backlight;
};

} // namespace

TEST_F(SysfsBacklightTest, ReadsUsableDevicesFirmwareFirst)
{
    EXPECT_EQ(backlight->devices(), (QStringList{QStringLiteral("acpi_video0"), QStringLiteral("intel_backlight")}));
    const std::optional<BacklightLevel> intel = backlight->level(QStringLiteral("intel_backlight"));
    ASSERT_TRUE(intel);
    EXPECT_EQ(intel->brightness, 400);
    EXPECT_EQ(intel->maxBrightness, 1000);
    // Besides broken and absent devices, names that are path steps or empty are refused, since a
    // device is a direct subfolder.
    for (const char* unusable : {"no_value", "no_steps", "missing", "../intel_backlight", ".", ""})
        EXPECT_FALSE(backlight->level(QString::fromLatin1(unusable))) << unusable;
}

TEST_F(SysfsBacklightTest, WritesThroughTheLogindSession)
{
    // Points the mock at the same tree, so that a change made through logind can be read back from
    // the files below.
    mockCall(Bus::system, logind, logindPath, QStringLiteral("SetBacklightRoot"), {root.path()});
    ASSERT_TRUE(backlight->setBrightness(QStringLiteral("intel_backlight"), 250));
    EXPECT_EQ(mockBrightness(QStringLiteral("intel_backlight")), 250);
    EXPECT_EQ(backlight->level(QStringLiteral("intel_backlight"))->brightness, 250);

    // 99 is above the maximum of 10, so 10 is sent and the call still succeeds.
    ASSERT_TRUE(backlight->setBrightness(QStringLiteral("acpi_video0"), 99)); // clamped to its steps
    EXPECT_EQ(mockBrightness(QStringLiteral("acpi_video0")), 10);

    EXPECT_FALSE(backlight->setBrightness(QStringLiteral("missing"), 1));
    EXPECT_EQ(mockBrightness(QStringLiteral("missing")), -1); // never asked

    // Without logind the change fails; it does not fall back to writing the file.
    ASSERT_TRUE(stopService(Bus::system, logind));
    EXPECT_FALSE(backlight->setBrightness(QStringLiteral("intel_backlight"), 300));
}

TEST_F(SysfsBacklightTest, MachineWithoutBacklightHasNoDevices)
{
    // The root folder itself does not exist here, which reads as a machine with no devices and not
    // as an error.
    SysfsBacklight none(root.filePath(QStringLiteral("absent")), connection(Bus::system));
    EXPECT_TRUE(none.devices().isEmpty());
    EXPECT_FALSE(none.level(QStringLiteral("intel_backlight")));
    EXPECT_FALSE(none.setBrightness(QStringLiteral("intel_backlight"), 1));
}
