/*
 * Exercises the two settings files, config and app-config, from reading through parsing to saving.
 * Loading never fails outright: a missing file or an unusable value gives defaults, a line with
 * bad bytes is dropped, and a flag in the result tells that something could not be read. Saving
 * writes each file through a temporary that is renamed into place, and first moves a damaged file
 * aside under another name. The tests share a fresh temporary home, the captured log lines and a
 * hook that can stop a write just before the rename.
 */
#include "model/ConfigStore.h"
#include "model/ConfigFiles.h"
#include "model/Paths.h"
#include "support/TestEnv.h"

#include <QDir>
#include <QFileInfo>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// Both texts are compared byte for byte with what a save of default settings writes, so the order
// of the keys matters as much as their values.
const char* defaultAppConfig =
    "CLOSE_ACTION=menubar\nAPPEARANCE=auto\nLAST_DURATION=2\nHISTORY_LIMIT=30\nCOND_IDLE=0\n"
    "COND_BATTERY=\nCOND_POWER=0\nCOND_DISPLAY=0\nCHECK_UPDATES=1\nDIM_IDLE=0\nDIM_MINUTES=5\n"
    "NOTIFY_MAC=warn,finish,wait\nNOTIFY_PHONE=temp,warn,finish\nPUSH_ON=0\nPUSH_TOPIC=\n"
    "INFO_OPEN=60\nINFO_CLOSED=60\n";
const char* defaultConfig = "PREVENT_DISPLAY_SLEEP=1\nTHEN_ACTION=none\nLAST_CHOICE=4\n";

int mode(const QString& path)
{
    // Zeroed first, so a path that cannot be examined gives mode 0 and fails the comparison
    // instead of returning chance bytes.
    struct stat st {};
    ::stat(QFile::encodeName(path).constData(), &st);
    return static_cast<int>(st.st_mode & 0777);
}

} // namespace

class ConfigStoreTest : public TempHomeTest {
protected:
    // A null text means that the file is not touched. It does not remove one, so a file written by
    // an earlier call in the same test is still read.
    Settings loadWith(const char* config, const char* appConfig)
    {
        if (config)
            writeFile(Paths::configFile(), config);
        if (appConfig)
            writeFile(Paths::appConfigFile(), appConfig);
        return ConfigStore::load();
    }
};

TEST(ConfigStoreParse, KeyValueRules)
{
    // Ten entries come out: A, B, " C", the empty key and D to I. Besides LF, CR and CRLF, the
    // vertical tab, the form feed, U+0085, U+2028 and U+2029 end a line too. A line is split at
    // its first "=", so B keeps "x=y", a line without "=" is skipped, and of two lines with the
    // same key the later one wins.
    const auto v = ConfigStore::parse(
        QStringLiteral("A=1\r\nB=x=y\nnoequals\n\nA=2\n C=3\n=empty\rD=\u2028E=e\vF=f\fG=g\u0085H=h\u2029I="));
    EXPECT_EQ(v.value(QStringLiteral("A")), QStringLiteral("2"));
    EXPECT_EQ(v.value(QStringLiteral("B")), QStringLiteral("x=y"));
    // Keys are not trimmed, so a blank in front makes a different key.
    EXPECT_TRUE(v.contains(QStringLiteral(" C")));
    EXPECT_FALSE(v.contains(QStringLiteral("C")));
    EXPECT_EQ(v.value(QString()), QStringLiteral("empty"));
    EXPECT_TRUE(v.contains(QStringLiteral("D")));
    for (const char* key : {"E", "F", "G", "H"})
        EXPECT_EQ(v.value(QLatin1String(key)), QLatin1String(key).toString().toLower()) << key;
    // The key is present with nothing after the "=", so the empty value is returned and not the
    // fallback.
    EXPECT_EQ(v.value(QStringLiteral("I"), QStringLiteral("missing")), QString());
    EXPECT_EQ(v.size(), 10);
}

TEST_F(ConfigStoreTest, NoFilesGiveDefaultsAndSavingWritesTheExactTexts)
{
    const Settings s = ConfigStore::load();
    EXPECT_EQ(s, Settings());
    ConfigStore::save(s);
    EXPECT_EQ(readFile(Paths::configFile()), QByteArray(defaultConfig));
    EXPECT_EQ(readFile(Paths::appConfigFile()), QByteArray(defaultAppConfig));
    // The folder and both files are closed to other users.
    EXPECT_EQ(mode(configDir()), 0700);
    EXPECT_EQ(mode(Paths::configFile()), 0600);
    EXPECT_EQ(mode(Paths::appConfigFile()), 0600);
    // Having no files yet is the normal first start and must not be logged.
    EXPECT_TRUE(TestEnv::logLines().isEmpty());
}

TEST_F(ConfigStoreTest, LastChoiceFromBothFiles)
{
    // LAST_CHOICE holds a command key, which is translated to a row of the duration table: "0" is
    // row 8.
    Settings s = loadWith("LAST_CHOICE=0\n", nullptr);
    EXPECT_EQ(s.lastChoice, QStringLiteral("8"));
    EXPECT_EQ(s.commandLastChoice, QStringLiteral("0"));
    // "3" is no known command key, so the row stays at its default "2", while the text itself is
    // kept for writing back.
    s = loadWith("LAST_CHOICE=3\n", nullptr);
    EXPECT_EQ(s.lastChoice, QStringLiteral("2"));
    EXPECT_EQ(s.commandLastChoice, QStringLiteral("3"));
    // When both files name a choice, LAST_DURATION in app-config decides; from "9" alone the row
    // would have been 7.
    s = loadWith("LAST_CHOICE=9\n", "LAST_DURATION=3\n");
    EXPECT_EQ(s.lastChoice, QStringLiteral("3"));
    EXPECT_EQ(s.commandLastChoice, QStringLiteral("9"));
    // An empty LAST_CHOICE and a LAST_DURATION out of range both fall back to their defaults, "4"
    // and "2".
    s = loadWith("LAST_CHOICE=\n", "LAST_DURATION=10\n");
    EXPECT_EQ(s.commandLastChoice, QStringLiteral("4"));
    EXPECT_EQ(s.lastChoice, QStringLiteral("2"));
}

// A file that the reader takes whole may hold a LAST_CHOICE too long to be written back beside the
// other lines: it is left out, so the saved file reads again and is never set aside.
TEST_F(ConfigStoreTest, ALastChoiceTooLongToBeSavedIsNotTaken)
{
    // The name with its "=" takes 12 bytes and the line end 1, so the file is exactly smallLimit
    // bytes long and is still read.
    writeFile(Paths::configFile(), "LAST_CHOICE=" + QByteArray(ConfigFiles::smallLimit - 13, '0') + "\n");
    const Settings s = ConfigStore::load();
    EXPECT_EQ(s.commandLastChoice, QStringLiteral("4"));
    ConfigStore::save(s);
    EXPECT_FALSE(ConfigStore::loadChecked().fromUnreadable);
    EXPECT_FALSE(QFileInfo::exists(Paths::configFile() + QStringLiteral(".unreadable")));

    Settings longest;
    longest.thenAction = ThenAction::display;
    // With this action the other text in the file comes to 24 + 20 + 13 = 57 bytes, so the saved
    // file ends 7 bytes below the limit and must read back in full.
    longest.commandLastChoice = QString(ConfigFiles::smallLimit - 64, QLatin1Char('0'));
    ConfigStore::save(longest);
    EXPECT_EQ(ConfigStore::loadChecked().settings.commandLastChoice, longest.commandLastChoice);
    EXPECT_TRUE(TestEnv::logLines().isEmpty());
}

TEST_F(ConfigStoreTest, UnusableValuesKeepDefaultsAndFlagsReadAsymmetrically)
{
    // A flag changes when it holds the opposite digit of its default and ignores other words: "no"
    // leaves CHECK_UPDATES on, and "true" leaves PUSH_ON off. Numbers outside the offered choices,
    // such as 50, 15 and 45, keep the default as well.
    const Settings s = loadWith("PREVENT_DISPLAY_SLEEP=yes\nTHEN_ACTION=Sleep\n",
                                "HISTORY_LIMIT=50\nDIM_MINUTES=ten\nCOND_BATTERY=15\nCHECK_UPDATES=no\nPUSH_ON=true\n"
                                "CLOSE_ACTION=Quit\nINFO_OPEN=45\nINFO_CLOSED=300\nPUSH_TOPIC=has space\n"
                                "NOTIFY_MAC=\nNOTIFY_PHONE=wait,nope,,temp\n COND_IDLE=1\n");
    EXPECT_TRUE(s.preventDisplaySleep);
    EXPECT_EQ(s.thenAction, ThenAction::none);
    EXPECT_EQ(s.historyLimit, 30);
    EXPECT_EQ(s.dimMinutes, 5);
    EXPECT_FALSE(s.conditions.batteryFloor);
    EXPECT_TRUE(s.checkUpdates);
    EXPECT_FALSE(s.pushEnabled);
    EXPECT_EQ(s.closeAction, CloseAction::menubar);
    EXPECT_EQ(s.infoOpenSeconds, 60);
    EXPECT_EQ(s.infoClosedSeconds, 300);
    EXPECT_EQ(s.pushTopic, QString());
    // An empty event list is a valid choice of no events, unlike the empty or unusable values
    // around it.
    EXPECT_EQ(s.macEvents, NotifyEvents{});
    EXPECT_EQ(s.phoneEvents, (NotifyEvents{NotifyEvent::thermal, NotifyEvent::waiting}));
    EXPECT_FALSE(s.conditions.untilIdle);

    // The later line wins, and a number with a plus sign is accepted.
    EXPECT_EQ(loadWith(nullptr, "HISTORY_LIMIT= 30\nHISTORY_LIMIT=+100\n").historyLimit, 100);
    EXPECT_EQ(loadWith(nullptr, "COND_BATTERY=20\n").conditions.batteryFloor, 20);
    EXPECT_FALSE(loadWith(nullptr, "CHECK_UPDATES=0\n").checkUpdates);
}

TEST_F(ConfigStoreTest, EverySettingRoundTrips)
{
    // Each value set below differs from its default, so a field that is lost in saving or in
    // loading makes the final comparison fail.
    Settings s;
    s.preventDisplaySleep = false;
    s.thenAction = ThenAction::sleep;
    s.lastChoice = QStringLiteral("9");
    s.commandLastChoice = QStringLiteral("0");
    s.closeAction = CloseAction::quit;
    s.appearance = AppAppearance::dark;
    s.historyLimit = 100;
    s.conditions = {true, 10, true, true};
    s.checkUpdates = false;
    s.dimWhenIdle = true;
    s.dimMinutes = 30;
    s.macEvents = {};
    s.phoneEvents = {NotifyEvent::waiting};
    s.pushEnabled = true;
    s.pushTopic = QStringLiteral("tr-abc");
    s.infoOpenSeconds = 0;
    s.infoClosedSeconds = 300;
    ConfigStore::save(s);
    EXPECT_EQ(ConfigStore::load(), s);
}

TEST_F(ConfigStoreTest, ABadByteCostsOnlyItsLine)
{
    struct Case {
        const char* name;
        QByteArray appConfig;
        int historyLimit;
        int dimMinutes;
        bool fromUnreadable;
    };
    // Lines are separated before the bytes are judged, so a bad byte costs its own line and the
    // next one survives. C2 85 is a line end in UTF-8, but a lone 85 is not: it sticks to
    // DIM_MINUTES, that line is dropped and the default 5 remains. The literal is split after \x85
    // because the D that follows would be read as a further hex digit.
    const Case cases[] = {
        {"whole", "HISTORY_LIMIT=100\nDIM_MINUTES=10\n", 100, 10, false},
        {"another key", "HISTORY_LIMIT=100\nPUSH_TOPIC=caf\xe9\nDIM_MINUTES=10\n", 100, 10, true},
        {"the limit's own line", "HISTORY_LIMIT=100\xff\nDIM_MINUTES=10\n", 30, 10, true},
        {"Windows line ends, no last one", "DIM_MINUTES=10\r\n\xff\r\nHISTORY_LIMIT=100", 100, 10, true},
        {"Unicode line ends", "DIM_MINUTES=10\xe2\x80\xa8X=\xff\xc2\x85HISTORY_LIMIT=100\xe2\x80\xa9", 100, 10, true},
        {"cut within a character", "HISTORY_LIMIT=100\nDIM_MINUTES=10\nX=\xe2\x80", 100, 10, true},
        {"a lone continuation byte",
         "HISTORY_LIMIT=100\n\x85"
         "DIM_MINUTES=10\n",
         100, 5, true},
    };
    for (const Case& c : cases) {
        writeFile(Paths::appConfigFile(), c.appConfig);
        const ConfigStore::Loaded loaded = ConfigStore::loadChecked();
        EXPECT_EQ(loaded.settings.historyLimit, c.historyLimit) << c.name;
        EXPECT_EQ(loaded.settings.dimMinutes, c.dimMinutes) << c.name;
        EXPECT_EQ(loaded.fromUnreadable, c.fromUnreadable) << c.name;
    }
}

TEST_F(ConfigStoreTest, UnreadableFilesAndLinesReadAsAbsent)
{
    // The first line is good and is kept; the action's line holds a bad byte and falls back to the
    // default, although "sleep" can still be made out in it.
    writeFile(Paths::configFile(), "PREVENT_DISPLAY_SLEEP=0\n\xff\xfe\nTHEN_ACTION=\xe9sleep\n");
    QDir().mkpath(Paths::appConfigFile()); // a folder in the file's place
    ConfigStore::Loaded loaded = ConfigStore::loadChecked();
    Settings expected;
    expected.preventDisplaySleep = false;
    EXPECT_EQ(loaded.settings, expected);
    EXPECT_TRUE(loaded.fromUnreadable) << "of config";

    // With a good config in place, the folder standing at app-config is the one oddity left, and
    // it must not raise the flag.
    writeFile(Paths::configFile(), defaultConfig);
    loaded = ConfigStore::loadChecked();
    EXPECT_EQ(loaded.settings, Settings());
    EXPECT_FALSE(loaded.fromUnreadable) << "a folder is no file";
}

TEST_F(ConfigStoreTest, WindowsLineEndsParseLikeLineFeeds)
{
    const Settings s =
        loadWith("PREVENT_DISPLAY_SLEEP=0\r\nTHEN_ACTION=display\r\n", "DIM_IDLE=1\r\nDIM_MINUTES=15\r\n");
    EXPECT_FALSE(s.preventDisplaySleep);
    EXPECT_EQ(s.thenAction, ThenAction::display);
    EXPECT_TRUE(s.dimWhenIdle);
    EXPECT_EQ(s.dimMinutes, 15);
}

TEST_F(ConfigStoreTest, FailedSaveIsLoggedAndKeepsTheOldFiles)
{
    Settings s;
    ConfigStore::save(s);
    // "app-config" cannot be replaced while a folder stands in its place; "config" is still written.
    QFile::remove(Paths::appConfigFile());
    // The inner folder keeps the outer one from being empty, so it cannot simply be removed to
    // make room for the file.
    QDir().mkpath(Paths::appConfigFile() + QStringLiteral("/inside"));
    s.thenAction = ThenAction::sleep;
    ConfigStore::save(s);
    // One line for one failed file; the good save before it added none.
    ASSERT_EQ(TestEnv::logLines().size(), 1);
    EXPECT_TRUE(TestEnv::logLines().first().startsWith(QStringLiteral("Tavrel: 設定を保存できませんでした: ")));
    EXPECT_TRUE(readFile(Paths::configFile()).contains("THEN_ACTION=sleep"));

    // A configuration folder that cannot be made: nothing is written, one line is logged.
    TestEnv::logLines().clear();
    // A plain file stands where a parent folder is needed. No folder can be made below it even by
    // root, whom mere permissions would not stop.
    writeFile(home() + QStringLiteral("/blocker"), "x");
    setEnv({{QStringLiteral("TAVREL_TEST_NO_ADMIN"), QStringLiteral("1")},
            {QStringLiteral("TAVREL_TEST_CONFIG_DIR"), home() + QStringLiteral("/blocker/sub")}});
    ConfigStore::save(s);
    EXPECT_EQ(TestEnv::logLines().size(), 1);
    EXPECT_EQ(readFile(home() + QStringLiteral("/blocker")), QByteArray("x"));
}

TEST_F(ConfigStoreTest, NoTemporaryFilesAreLeftBehind)
{
    ConfigStore::save(Settings());
    // The first save creates the files and the second replaces them, so both ways of writing are
    // covered.
    ConfigStore::save(Settings());
    // Hidden files are listed too, so a temporary with a leading dot would not go unnoticed.
    const QStringList names = QDir(configDir()).entryList(QDir::Files | QDir::Hidden);
    EXPECT_EQ(names, (QStringList{QStringLiteral("app-config"), QStringLiteral("config")}));
}

TEST(SettingsDisplay, ChoosingOffKeepsTheDimFlag)
{
    Settings s;
    s.setDisplay(DisplayChoice::dim);
    EXPECT_EQ(s.display(), DisplayChoice::dim);
    // Two flags hold three choices. Off clears preventDisplaySleep and leaves dimWhenIdle alone,
    // so display() has to look at the first flag before the second. On clears the dim flag, and
    // dim sets both.
    s.setDisplay(DisplayChoice::off);
    EXPECT_EQ(s.display(), DisplayChoice::off);
    EXPECT_TRUE(s.dimWhenIdle);
    EXPECT_TRUE(ConfigStore::appConfigText(s).contains(QStringLiteral("DIM_IDLE=1\n")));
    s.setDisplay(DisplayChoice::on);
    EXPECT_FALSE(s.dimWhenIdle);
    EXPECT_TRUE(s.preventDisplaySleep);
    s.preventDisplaySleep = false;
    s.setDisplay(DisplayChoice::dim);
    EXPECT_TRUE(s.preventDisplaySleep);
}

TEST_F(ConfigStoreTest, ADamagedSettingsFileIsKeptAsideBeforeItIsReplaced)
{
    // One Latin-1 "é" in a note: the file is not UTF-8, yet only that line is lost.
    const QByteArray damaged = "HISTORY_LIMIT=100\nPUSH_ON=1\nPUSH_TOPIC=tr-abc\nNOTE=caf\xe9\n";
    writeFile(Paths::appConfigFile(), damaged);
    writeFile(Paths::configFile(), defaultConfig);
    const ConfigStore::Loaded checked = ConfigStore::loadChecked();
    const Settings loaded = checked.settings;
    EXPECT_TRUE(checked.fromUnreadable);
    EXPECT_EQ(loaded.historyLimit, 100);
    EXPECT_TRUE(loaded.pushEnabled);
    EXPECT_EQ(loaded.pushTopic, QStringLiteral("tr-abc"));

    // The caller passes nothing about the damage; save() finds it by itself in the file it is
    // about to replace, and keeps that file byte for byte.
    ConfigStore::save(loaded);
    EXPECT_EQ(readFile(Paths::appConfigFile() + QStringLiteral(".unreadable")), damaged);
    EXPECT_EQ(readFile(Paths::appConfigFile()), ConfigStore::appConfigText(loaded).toUtf8());
    EXPECT_FALSE(QFileInfo::exists(Paths::configFile() + QStringLiteral(".unreadable"))) << "a good file is replaced";
    ASSERT_EQ(TestEnv::logLines().size(), 1);
    EXPECT_EQ(TestEnv::logLines()[0],
              QStringLiteral("Tavrel: 読めなかった app-config を app-config.unreadable として残しました"));
    EXPECT_FALSE(ConfigStore::loadChecked().fromUnreadable);

    // A second damage gets a name of its own; the first copy stays.
    writeFile(Paths::appConfigFile(), "PUSH_TOPIC=\xff\n");
    ConfigStore::save(loaded);
    EXPECT_EQ(readFile(Paths::appConfigFile() + QStringLiteral(".unreadable")), damaged);
    EXPECT_EQ(readFile(Paths::appConfigFile() + QStringLiteral(".unreadable-2")), "PUSH_TOPIC=\xff\n");

    // A file that cannot be opened: of mode 000, or for root, who reads that all the same, a FIFO.
    const QByteArray config = QFile::encodeName(Paths::configFile());
    writeFile(Paths::configFile(), "THEN_ACTION=sleep\n");
    if (::geteuid() == 0) {
        QFile::remove(Paths::configFile());
        ASSERT_EQ(::mkfifo(config.constData(), 0600), 0);
    } else {
        ASSERT_EQ(::chmod(config.constData(), 0), 0);
    }
    // Opening a FIFO for reading normally waits for a writer, so loading has to notice that this
    // is no regular file or the test would hang here.
    const ConfigStore::Loaded unread = ConfigStore::loadChecked();
    EXPECT_EQ(unread.settings.thenAction, Settings().thenAction);
    EXPECT_TRUE(unread.fromUnreadable);
    ConfigStore::save(Settings());
    struct stat st {};
    // lstat() looks at the entry without opening it, which would fail for mode 000 and could block
    // on a FIFO. That its type or mode is unchanged shows that the entry was moved and not copied.
    ASSERT_EQ(::lstat(QFile::encodeName(Paths::configFile() + QStringLiteral(".unreadable")).constData(), &st), 0);
    EXPECT_TRUE(::geteuid() == 0 ? S_ISFIFO(st.st_mode) : (st.st_mode & 0777) == 0);
    EXPECT_EQ(readFile(Paths::configFile()), defaultConfig);
}

TEST_F(ConfigStoreTest, ASettingsFileLargerThanAnyRealOneIsKeptAsideUnread)
{
    // The valid first line comes to 18 bytes, so the file is that much over the limit. The line
    // must have no effect, because a file of this size is not read even in part.
    QByteArray huge = "THEN_ACTION=sleep\n";
    huge += QByteArray(ConfigFiles::smallLimit, 'x');
    writeFile(Paths::configFile(), huge);
    const ConfigStore::Loaded loaded = ConfigStore::loadChecked();
    EXPECT_EQ(loaded.settings, Settings());
    EXPECT_TRUE(loaded.fromUnreadable);
    // No save has run: for a file too large, loading alone already moves it aside.
    EXPECT_FALSE(QFileInfo::exists(Paths::configFile()));
    EXPECT_EQ(QFileInfo(Paths::configFile() + QStringLiteral(".unreadable")).size(), huge.size());
    EXPECT_EQ(TestEnv::logLines().size(), 1);
}

TEST_F(ConfigStoreTest, AWriteCutShortAtTheRenameLeavesATemporaryThatTheNextStartRemoves)
{
    ConfigStore::save(Settings());
    // The hook runs when the temporary is written but not yet renamed, and returning false stops
    // there, much as a crash at that moment would.
    ConfigFiles::setBeforeRenameForTesting([] { return false; });
    Settings changed;
    changed.thenAction = ThenAction::sleep;
    ConfigStore::save(changed);
    // The hook is process-wide and would also stop the saves of later tests.
    ConfigFiles::setBeforeRenameForTesting({});
    EXPECT_EQ(readFile(Paths::configFile()), defaultConfig) << "the old file is whole";

    const QDir folder(configDir());
    // The pattern has to match the whole name, so a temporary of app-config is not counted here.
    const QStringList left = folder.entryList({QStringLiteral("config.tmp-*")}, QDir::Files);
    ASSERT_EQ(left.size(), 1);
    writeFile(configDir() + QStringLiteral("notes.tmp-abc"), "not ours: the wrong pattern");

    ConfigFiles::removeStaleTemporaries(configDir());
    EXPECT_EQ(folder.entryList({QStringLiteral("config.tmp-*")}, QDir::Files), left) << "young: maybe in progress";

    QFile stale(folder.filePath(left[0]));
    ASSERT_TRUE(stale.open(QIODevice::ReadWrite));
    // One hour back makes the file old enough to count as abandoned. Its age is judged by the
    // modification time, which can be set while the file is open.
    ASSERT_TRUE(stale.setFileTime(QDateTime::currentDateTime().addSecs(-3600), QFileDevice::FileModificationTime));
    stale.close();
    ConfigFiles::removeStaleTemporaries(configDir());
    EXPECT_TRUE(folder.entryList({QStringLiteral("config.tmp-*")}, QDir::Files).isEmpty());
    // This file stays because of its name, whatever its age: cleaning up must not touch files that
    // the store did not make.
    EXPECT_TRUE(QFileInfo::exists(configDir() + QStringLiteral("notes.tmp-abc")));
    EXPECT_EQ(readFile(Paths::configFile()), defaultConfig);
}
