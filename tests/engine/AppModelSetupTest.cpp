/*
 * Checks what an AppModel holds right after it is made and how it reacts while still in setup.
 * Tests prepare the files, the clock and the fake services first and call makeModel() afterwards,
 * since the expected values come from what the model finds at that moment. They then compare both
 * the model and the bytes on disk, so that an unwanted write shows up as well as a wrong value.
 * The last tests change settings or the power snapshot on a living model and watch signals, files
 * and the watch interval.
 */
#include "model/ConfigStore.h"
#include "model/PresetStore.h"
#include "support/AppModelHarness.h"

#include <QDir>
#include <QFileInfo>
#include <QSignalSpy>

namespace {

class AppModelSetupTest : public AppModelHarness {
protected:
    QStringList configFiles() const { return QDir(configDir()).entryList(QDir::Files); }
};

// Takes a fresh random id per call, so a test must keep the value it stored and compare with that
// one.
UserPreset preset(const QString& name, const RunSpec& spec)
{
    return UserPreset{QUuid::createUuid(), name, QStringLiteral("coffee"), spec};
}

} // namespace

TEST_F(AppModelSetupTest, WithoutConfigurationStartsFromDefaultsAndWritesNothing)
{
    // Set before the model is made, so that the fingerprint values below must have been read
    // during construction.
    m_touchID.enabled = true;
    m_touchID.available = TouchIDSudo::Availability::available();
    AppModel& m = makeModel();

    EXPECT_EQ(m.settings(), Settings());
    EXPECT_EQ(m.choice(), QStringLiteral("2"));
    EXPECT_TRUE(m.presets().isEmpty());
    EXPECT_TRUE(m.history().isEmpty());
    EXPECT_EQ(m.phase(), Phase::setup);
    EXPECT_FALSE(m.isBusy());
    EXPECT_EQ(m.now(), m_time);
    EXPECT_TRUE(m.touchIDSudo());
    EXPECT_EQ(m.touchIDAvailability(), TouchIDSudo::Availability::available());
    EXPECT_EQ(m_brightnessRestores, 1);
    // The directory itself must be absent: creating it empty would already count as a write.
    EXPECT_FALSE(QFileInfo::exists(configDir()));
}

TEST_F(AppModelSetupTest, StoredSettingsGiveTheChoice)
{
    Settings stored;
    stored.lastChoice = QStringLiteral("7");
    stored.dimMinutes = 10;
    ConfigStore::save(stored);
    const QByteArray config = readFile(configDir() + QStringLiteral("config"));

    AppModel& m = makeModel();

    EXPECT_EQ(m.settings(), stored);
    EXPECT_EQ(m.choice(), QStringLiteral("7"));
    EXPECT_EQ(readFile(configDir() + QStringLiteral("config")), config);
}

TEST_F(AppModelSetupTest, UntilTimeIsTheNextFullHour)
{
    struct Case {
        QDateTime created;
        QDateTime expected;
    };
    // A full hour moves on to the next one: 10:00:00 gives 11:00, just as 10:59:59 does. 23:30
    // rolls over to 0:00 on the following date.
    const Case cases[] = {
        {at(10, 0, 0), at(11, 0)},
        {at(10, 59, 59), at(11, 0)},
        {at(10, 0, 0, 500), at(11, 0)},
        {at(23, 30), QDateTime(QDate(2024, 5, 11), QTime(0, 0))},
    };
    for (const Case& c : cases) {
        m_time = c.created;
        EXPECT_EQ(makeModel().untilTime(), c.expected) << c.created.toString().toStdString();
    }
}

TEST_F(AppModelSetupTest, OldStartersAreRemovedOnceAtLaunch)
{
    // Only the name differs from a current quick start; the preset stored beside it must survive.
    UserPreset old = UserPreset::quickStarts().first();
    old.name = QStringLiteral("さくっとノクテラ");
    const UserPreset mine = preset(QStringLiteral("会議"), RunSpec());
    PresetStore::save(QList<UserPreset>{old, mine}, PresetStore::presetsFile());

    EXPECT_EQ(makeModel().presets(), QList<UserPreset>{mine});
    // The file is read again because dropping the entry in memory alone would leave it there for
    // the next launch.
    EXPECT_EQ(PresetStore::load<UserPreset>(PresetStore::presetsFile()), QList<UserPreset>{mine});
}

TEST_F(AppModelSetupTest, PresetsWithoutOldStartersAreNotRewritten)
{
    const QList<UserPreset> stored{preset(QStringLiteral("会議"), RunSpec()), preset(QString(), RunSpec())};
    // Written by hand, so that any rewrite would change the text.
    const QByteArray text = PresetStore::encode(stored) + "\n\n";
    writeFile(PresetStore::presetsFile(), text);

    EXPECT_EQ(makeModel().presets(), stored);
    EXPECT_EQ(readFile(PresetStore::presetsFile()), text);
}

TEST_F(AppModelSetupTest, UnreadableFilesGiveEmptyListsAndStayAsTheyAre)
{
    writeFile(PresetStore::presetsFile(), "not json");
    // Valid JSON of the wrong shape, so this fails on the entry and not in the parser as the
    // presets do.
    writeFile(PresetStore::historyFile(), "[{\"id\": 3}]");
    writeFile(configDir() + QStringLiteral("config"), "\xff\xfe garbage");

    AppModel& m = makeModel();

    EXPECT_TRUE(m.presets().isEmpty());
    EXPECT_TRUE(m.history().isEmpty());
    EXPECT_EQ(m.settings(), Settings());
    EXPECT_EQ(readFile(PresetStore::presetsFile()), QByteArray("not json"));
    EXPECT_EQ(readFile(PresetStore::historyFile()), QByteArray("[{\"id\": 3}]"));
}

TEST_F(AppModelSetupTest, SettingsObserverSavesChangesAndReappliesIntervalsOnlyWhenTheyChange)
{
    AppModel& m = makeModel();
    QSignalSpy changed(&m, &AppModel::settingsChanged);
    const QString config = configDir() + QStringLiteral("config");

    // Equal settings are no change, so neither a file nor a signal may follow.
    m.setSettings(m.settings());
    EXPECT_FALSE(QFileInfo::exists(config));
    EXPECT_EQ(changed.count(), 0);

    // A reapplied interval puts the watch's interval back to the settings' value.
    m_info->setInterval(999);
    m.editSettings([](Settings& s) { s.dimMinutes = 3; });
    EXPECT_EQ(ConfigStore::load().dimMinutes, 3);
    EXPECT_EQ(m_info->interval(), 999);
    EXPECT_EQ(changed.count(), 1);

    m.editSettings([](Settings& s) { s.infoOpenSeconds = 300; });
    EXPECT_EQ(ConfigStore::load().infoOpenSeconds, 300);
    EXPECT_EQ(m_info->interval(), 300);

    m_info->setInterval(999);
    // infoOpenSeconds is still 300 from the step before, so 300 is expected whichever of the two
    // applies.
    m.editSettings([](Settings& s) { s.infoClosedSeconds = 300; });
    EXPECT_EQ(m_info->interval(), 300);
    EXPECT_EQ(changed.count(), 3);
}

TEST_F(AppModelSetupTest, PowerOrDisplayChangeRefreshesTheFingerprintAvailability)
{
    AppModel& m = makeModel();
    QSignalSpy changed(&m, &AppModel::touchIDAvailabilityChanged);
    // Changed behind the model's back; the power snapshot below makes it read the availability
    // again.
    m_touchID.available = TouchIDSudo::Availability::lidClosed();

    m_power.setSnapshot(onBattery(50));

    EXPECT_EQ(m.touchIDAvailability(), TouchIDSudo::Availability::lidClosed());
    EXPECT_EQ(changed.count(), 1);
}

TEST_F(AppModelSetupTest, WatchHookDoesNothingOnceTheModelIsGone)
{
    makeModel();
    destroyModel();
    m_power.setSnapshot(onBattery(50)); // would reach a destroyed controller
    // There is no value to compare: getting here without a crash is the check.
    SUCCEED();
}
