/*
 * Checks the battery text against made-up power supply trees. Each case is a map from relative
 * file name to content; the test body writes it below a temporary folder laid out like /sys,
 * passes that folder to PowerSupplies::batteryText and compares the source in the first line and
 * the first percentage with the expected ones. No case reads the machine's own supplies, and each
 * gets a fresh folder, so the cases do not depend on one another.
 */
#include "standins/PowerSupplies.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <map>

namespace {

using Files = std::map<std::string, std::string>; // "BAT0/capacity" -> "80"

struct Case {
    const char* name;
    Files files;
    const char* source; // the quoted source of the first line
    int percent;        // -1: no battery line
};

// GoogleTest finds this overload by the argument's type and prints the case's name in its messages
// in place of a dump of the bytes.
void PrintTo(const Case& c, std::ostream* os)
{
    *os << c.name;
}

// What the watchdog takes from the text: whether it says "Battery Power", and the first N%.
int firstPercent(const QString& text)
{
    // Only the first match counts: a text with 80% and later 90% gives 80. Without a match the
    // result is -1, the value that Case::percent uses for "no battery line".
    const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("([0-9]+)%")).match(text);
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

class PowerSuppliesTest : public ::testing::TestWithParam<Case> {};

TEST_P(PowerSuppliesTest, PrintsTheSourceAndTheWholePercentage)
{
    const Case c = GetParam();
    QTemporaryDir sys;
    const QString base = sys.path() + QStringLiteral("/class/power_supply/");
    // Made even when the case has no files, so "NoSupplies" tests an empty folder and not a
    // missing one.
    QDir().mkpath(base);
    for (const auto& [file, value] : c.files) {
        const QString path = base + QString::fromStdString(file);
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The newline is there because sysfs values end with one. The file is closed at the end of
        // each round, so everything is on disk before the text is asked for.
        f.write(QByteArray::fromStdString(value + "\n"));
    }
    const QString text = PowerSupplies::batteryText(sys.path());
    EXPECT_TRUE(text.startsWith(QStringLiteral("Now drawing from '") + QLatin1String(c.source) + QStringLiteral("'\n")))
        << text.toStdString();
    EXPECT_EQ(firstPercent(text), c.percent) << text.toStdString();
}

const Files acCharging{{"AC/type", "Mains"},    {"AC/online", "1"},          {"BAT0/type", "Battery"},
                       {"BAT0/capacity", "80"}, {"BAT0/status", "Charging"}, {"BAT0/present", "1"}};
const Files onBattery{{"ADP1/type", "Mains"},
                      {"ADP1/online", "0"},
                      {"BAT0/type", "Battery"},
                      {"BAT0/capacity", "10"},
                      {"BAT0/status", "Discharging"}};
// The charge is added up over both batteries: (5000000 + 45000000) of (50000000 + 50000000) is
// 50%. Reporting just one of them would give 10 or 90.
const Files twoBatteries{{"AC/type", "Mains"},
                         {"AC/online", "0"},
                         {"BAT0/type", "Battery"},
                         {"BAT0/energy_now", "5000000"},
                         {"BAT0/energy_full", "50000000"},
                         {"BAT0/capacity", "10"},
                         {"BAT1/type", "Battery"},
                         {"BAT1/energy_now", "45000000"},
                         {"BAT1/energy_full", "50000000"},
                         {"BAT1/capacity", "90"}};
// No Mains entry says whether an adapter is online, so "Battery Power" has to follow from the
// Discharging status.
const Files noAdapterEntry{{"BAT0/type", "Battery"}, {"BAT0/capacity", "55"}, {"BAT0/status", "Discharging"}};
// The scope "Device" marks a battery that does not power the computer. It must add no percentage,
// and its Discharging must not turn the source into "Battery Power".
const Files mouseOnly{{"hidpp_battery_0/type", "Battery"},
                      {"hidpp_battery_0/scope", "Device"},
                      {"hidpp_battery_0/capacity", "5"},
                      {"hidpp_battery_0/status", "Discharging"}};

// The last argument names the tests after their cases; such names must be unique and made of
// letters and digits.
INSTANTIATE_TEST_SUITE_P(Cases, PowerSuppliesTest,
                         ::testing::Values(Case{"AdapterAndCharging", acCharging, "AC Power", 80},
                                           Case{"OnBatteryAtTen", onBattery, "Battery Power", 10},
                                           Case{"TwoBatteriesTogether", twoBatteries, "Battery Power", 50},
                                           Case{"NoAdapterEntryDischarging", noAdapterEntry, "Battery Power", 55},
                                           Case{"PeripheralBatteryIgnored", mouseOnly, "AC Power", -1},
                                           Case{"NoSupplies", Files{}, "AC Power", -1}),
                         [](const ::testing::TestParamInfo<Case>& param) { return std::string(param.param.name); });

} // namespace
