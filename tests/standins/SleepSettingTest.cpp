// The drop-in writer on a temporary /run tree with a recording reload: never the machine's own.
#include "standins/SleepSetting.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Gives each test its own /run tree and a reload that only counts its calls and returns
// m_reloadResult. Tests change the state through apply() and then look at the files and the
// counter.
class SleepSettingTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_roots = {m_dir.path() + QStringLiteral("/run/systemd/logind.conf.d"),
                   m_dir.path() + QStringLiteral("/run/systemd/system")};
        // Only the unit folder is made here; the drop-in's folder does not exist before the first
        // apply(true), which must cope with that.
        ASSERT_TRUE(QDir().mkpath(m_roots.unitDir));
    }

    StepResult apply(bool disable) { return SleepSetting::apply(disable, m_roots, m_reload); }
    QString unit(const QString& target) const { return m_roots.unitDir + QLatin1Char('/') + target; }
    // systemd treats a unit as masked when its file is a link to /dev/null, so both the link and
    // its target are checked.
    bool masked(const QString& target) const
    {
        const QFileInfo info(unit(target));
        return info.isSymLink() && info.symLinkTarget() == QStringLiteral("/dev/null");
    }
    // A missing file reads as empty text, so a search for a setting in it fails as it should.
    QString dropIn() const
    {
        QFile file(m_roots.dropIn());
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

    QTemporaryDir m_dir;
    SleepSetting::Roots m_roots;
    int m_reloads = 0;
    StepResult m_reloadResult;
    // Reads m_reloadResult at the time of the call, so a test can set a failure at any point
    // before apply(). The default result counts as success.
    SleepSetting::Reload m_reload = [this] {
        ++m_reloads;
        return m_reloadResult;
    };
};

} // namespace

TEST_F(SleepSettingTest, DisableIgnoresTheLidMasksSleepAndEnableTakesItAllBack)
{
    // With the unit folder there and nothing written yet, the answer is a definite false, not
    // "unknown".
    EXPECT_EQ(SleepSetting::read(m_roots), std::optional<bool>(false));
    ASSERT_TRUE(apply(true).ok());
    EXPECT_EQ(SleepSetting::read(m_roots), std::optional<bool>(true));
    EXPECT_EQ(m_reloads, 1);
    for (const char* key : {"[Login]\n", "HandleLidSwitch=ignore\n", "HandleLidSwitchExternalPower=ignore\n",
                            "HandleLidSwitchDocked=ignore\n"})
        EXPECT_TRUE(dropIn().contains(QLatin1String(key))) << key;
    for (const QString& target : SleepSetting::sleepTargets())
        EXPECT_TRUE(masked(target)) << target.toStdString();

    ASSERT_TRUE(apply(false).ok());
    EXPECT_EQ(SleepSetting::read(m_roots), std::optional<bool>(false));
    EXPECT_EQ(m_reloads, 2);
    // QDir::System is needed because links to /dev/null lead to a device and would otherwise be
    // left out, hiding a mask that was not removed. The list must be empty, so no other file may
    // stay behind either.
    EXPECT_EQ(QDir(m_roots.unitDir).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System), QStringList());
}

TEST_F(SleepSettingTest, MasksOfOthersStayAndRepeatedDisablingKeepsTrackOfOurs)
{
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/null"), unit(QStringLiteral("hibernate.target"))));
    ASSERT_TRUE(apply(true).ok());
    // The second disabling finds the masks made by the first. Taking them for somebody else's
    // would leave suspend.target masked after the enabling below, while hibernate.target, linked
    // before the first call, has to stay.
    ASSERT_TRUE(apply(true).ok());
    ASSERT_TRUE(apply(false).ok());
    EXPECT_TRUE(masked(QStringLiteral("hibernate.target")));
    EXPECT_FALSE(masked(QStringLiteral("suspend.target")));
    EXPECT_FALSE(masked(QStringLiteral("sleep.target")));
}

TEST_F(SleepSettingTest, AFailedReloadLeavesNothingThatReadsAsDisabled)
{
    // The reload comes after the files are written, so on its failure apply() has to take them
    // back and pass the error on unchanged.
    m_reloadResult = StepResult::failed(QStringLiteral("no logind"));
    const StepResult result = apply(true);
    EXPECT_EQ(result.error, QStringLiteral("no logind"));
    EXPECT_EQ(SleepSetting::read(m_roots), std::optional<bool>(false));
    EXPECT_FALSE(masked(QStringLiteral("suspend.target")));
}

TEST_F(SleepSettingTest, EnablingWhenNothingIsOursDoesNotReload)
{
    // The mask is set by the test, not by apply(), so enabling finds nothing to undo: it succeeds,
    // skips the reload and leaves the link alone.
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/null"), unit(QStringLiteral("suspend.target"))));
    EXPECT_TRUE(apply(false).ok());
    EXPECT_EQ(m_reloads, 0);
    EXPECT_TRUE(masked(QStringLiteral("suspend.target")));
}

TEST_F(SleepSettingTest, WithoutSystemdNothingIsWrittenAndTheStateIsUnknown)
{
    // Takes away the unit folder from SetUp with everything above it. The state then reads as
    // nullopt, and apply(true) must fail before it reloads or creates the drop-in.
    QDir(m_dir.path() + QStringLiteral("/run")).removeRecursively();
    EXPECT_EQ(SleepSetting::read(m_roots), std::nullopt);
    EXPECT_FALSE(apply(true).ok());
    EXPECT_EQ(m_reloads, 0);
    EXPECT_FALSE(QFileInfo::exists(m_roots.dropIn()));
}

TEST(SleepSettingText, ReadsAsTheSettingLine)
{
    // What the lid guard parses: the first line whose pieces are "SleepDisabled" and the value.
    for (bool disabled : {true, false}) {
        const QStringList lines = SleepSetting::settingsText(disabled).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        QStringList pieces;
        for (const QString& line : lines) {
            // Blanks and tabs in a row count as one separator, and dropping empty parts allows for
            // an indented line: a tab, "SleepDisabled", two tabs and "1" give exactly two pieces.
            pieces = line.split(QRegularExpression(QStringLiteral("[ \t]+")), Qt::SkipEmptyParts);
            if (pieces.size() >= 2 && pieces[0] == QStringLiteral("SleepDisabled"))
                break;
        }
        ASSERT_EQ(pieces.size(), 2);
        EXPECT_EQ(pieces[1], disabled ? QStringLiteral("1") : QStringLiteral("0"));
    }
}
