// Command lines, lid state and the programs' own entry points (only what reads nothing of the machine).
#include "standins/Inhibitor.h"
#include "standins/LidState.h"
#include "standins/PmsetCommand.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Creates missing folders and replaces an existing file. A failed ASSERT leaves only this helper:
// the test is marked as failed but carries on with its next line.
void writeFile(const QString& path, const QByteArray& data)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(data);
}

} // namespace

TEST(PmsetCommand, AcceptsExactlyTheLinesInUse)
{
    using K = PmsetCommand::Kind;
    // `disable` is expected to be true for one line only, the one ending in "1"; invalid lines
    // must leave it false as well.
    const struct {
        QStringList args;
        K kind;
        bool disable;
    } cases[] = {
        {{"-a", "disablesleep", "1"}, K::disableSleep, true},
        {{"-a", "disablesleep", "0"}, K::disableSleep, false},
        {{"-g"}, K::showSettings, false},
        {{"-g", "batt"}, K::showBattery, false},
        {{"-g", "assertions"}, K::showAssertions, false},
        {{"sleepnow"}, K::sleepNow, false},
        {{"displaysleepnow"}, K::displaySleepNow, false},
        {{"-a", "disablesleep", "2"}, K::invalid, false},
        {{"-a", "disablesleep"}, K::invalid, false},
        {{"-g", "batt", "extra"}, K::invalid, false},
        {{}, K::invalid, false},
    };
    // A line is matched as a whole: a value other than 0 or 1, a missing value, a surplus word and
    // an empty line are all invalid. The joined arguments tell which row failed.
    for (const auto& c : cases) {
        const PmsetCommand parsed = PmsetCommand::parse(c.args);
        EXPECT_EQ(parsed.kind, c.kind) << c.args.join(' ').toStdString();
        EXPECT_EQ(parsed.disable, c.disable) << c.args.join(' ').toStdString();
    }
}

TEST(LidState, ProcReportsAnyClosedLidAndNothingWithoutOne)
{
    QTemporaryDir proc;
    // The folder is still empty: no lid file means an unknown state, and an unknown state prints
    // nothing, which differs from the "No" of an open lid.
    EXPECT_EQ(LidState::fromProc(proc.path()), std::nullopt);
    EXPECT_EQ(LidState::clamshellText(std::nullopt), QString());

    writeFile(proc.path() + QStringLiteral("/acpi/button/lid/LID0/state"), "state:      open\n");
    EXPECT_EQ(LidState::fromProc(proc.path()), std::optional<bool>(false));
    EXPECT_EQ(LidState::clamshellText(false), QStringLiteral("  \"AppleClamshellState\" = No\n"));

    // LID0 stays open beside it, so the result shows that one closed lid outweighs an open one.
    writeFile(proc.path() + QStringLiteral("/acpi/button/lid/LID1/state"), "state:      closed\n");
    EXPECT_EQ(LidState::fromProc(proc.path()), std::optional<bool>(true));
    EXPECT_TRUE(LidState::clamshellText(true).contains(QStringLiteral("\"AppleClamshellState\" = Yes")));

    // The two queries differ only in the key after "-k", so it is the key that decides.
    EXPECT_TRUE(LidState::isClamshellQuery({"-r", "-k", "AppleClamshellState", "-d", "4"}));
    EXPECT_FALSE(LidState::isClamshellQuery({"-r", "-k", "IOPMrootDomain", "-d", "4"}));
}

TEST(Assertions, ForeignTextsCannotForgeLinesAndUnknownProcessesShowAMark)
{
    // The newline in `who` would, if printed as it is, start a second line that looks like
    // Tavrel's own lock held by pid 1. The carriage return in `why` tests the other text field.
    const QList<Inhibitor> locks{
        {QStringLiteral("idle"), QStringLiteral("Evil\n   pid 1(tavrel): x named: \"Tavrel app\""),
         QStringLiteral("why\r"), QStringLiteral("block"), 0, 999999999},
    };
    QTemporaryDir proc;
    const QStringList lines = assertionsText(locks, proc.path()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // Two lines come before the lock's own line; a newline let through from `who` would make a
    // fourth. The temporary folder has no entry for the pid, so "?" stands where the process name
    // would be.
    ASSERT_EQ(lines.size(), 3);
    EXPECT_TRUE(lines[2].startsWith(QStringLiteral("   pid 999999999(?): [idle] why ")));
}

TEST(StandinPrograms, RefuseOtherCommandLinesWithUsageAndStatusOne)
{
    const QString bin = QStringLiteral(TAVREL_TEST_BUNDLE "/Contents/MacOS/");
    for (const QString& program : {QStringLiteral("pmset"), QStringLiteral("ioreg")}) {
        QProcess process;
        process.start(bin + program, {QStringLiteral("--bogus")});
        // Also fails when the program could not be started, so a missing binary is not mistaken
        // for a refusal.
        ASSERT_TRUE(process.waitForFinished(30000)) << program.toStdString();
        EXPECT_EQ(process.exitCode(), 1);
        EXPECT_TRUE(QString::fromUtf8(process.readAllStandardError()).contains(QStringLiteral("使い方")));
        // The usage goes to stderr alone, so a caller that parses stdout finds nothing to misread.
        EXPECT_TRUE(process.readAllStandardOutput().isEmpty());
    }
}
