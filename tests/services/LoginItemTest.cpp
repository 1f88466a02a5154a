/*
 * Tests the login item switch against the autostart entry on disk: set() writes or removes a
 * desktop entry, refresh() reads the state back, and the outcome shows in enabled(),
 * needsApproval() and message(). The fixture moves the configuration folder into a temporary home,
 * so the state comes from what a case puts there. Failures are provoked by placing a file or
 * folder in the way, and are checked both in the user's message and in the log. The last case
 * takes its state from the environment instead of the disk.
 */
#include "services/LoginItem.h"
#include "model/L.h"
#include "model/Snapshot.h"
#include "model/StringTable.h"
#include "platform/AppBundle.h"
#include "platform/Autostart.h"
#include "support/TestEnv.h"

#include <QDir>
#include <QSignalSpy>

// Every case has its own XDG_CONFIG_HOME, so no case can reach the real autostart folder.
class LoginItemTest : public TempHomeTest {
protected:
    void SetUp() override
    {
        TempHomeTest::SetUp();
        // Saved before it is overwritten, so that TearDown can give later tests in the same
        // process the old value.
        m_oldConfig = qgetenv("XDG_CONFIG_HOME");
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(home() + QStringLiteral("/xdg-config")));
        // The cases compare Japanese texts, which are what messages come out as with an empty
        // table.
        StringTable::setForTesting(QHash<QString, QString>{});
    }
    void TearDown() override
    {
        Snapshot::setEnvForTesting(std::nullopt);
        // A variable that was unset before comes back empty, which the XDG rules treat the same
        // way.
        qputenv("XDG_CONFIG_HOME", m_oldConfig);
        TempHomeTest::TearDown();
    }
    // Spelled out rather than taken from Autostart::entryPath(), so that the first case can check
    // one against the other.
    QString entry() const { return home() + QStringLiteral("/xdg-config/autostart/jp.hedmarsk.tavrel.desktop"); }

private:
    QByteArray m_oldConfig;
};

TEST_F(LoginItemTest, SwitchingOnWritesAnAutostartEntryThatOpensHiddenAndOffRemovesIt)
{
    // ASSERT, so that the case stops before it writes anything if the entry would land elsewhere.
    ASSERT_EQ(Autostart::entryPath(), entry());
    LoginItem item;
    QSignalSpy enabled(&item, &LoginItem::enabledChanged);
    item.set(true);
    EXPECT_TRUE(item.enabled());
    EXPECT_FALSE(item.needsApproval());
    EXPECT_TRUE(item.message().isEmpty());
    // The spy was attached before set(), so one signal means the change was announced once and not
    // again for the same state.
    EXPECT_EQ(enabled.count(), 1);

    const QString text = QString::fromUtf8(readFile(entry()));
    const QString program = AppBundle::executablesPath() + QStringLiteral("/tavrel");
    EXPECT_TRUE(text.startsWith(QStringLiteral("[Desktop Entry]\n"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("\nType=Application\n")));
    // The line breaks at both ends pin the whole line: the program path is quoted, the plain
    // option is not, and nothing follows it.
    EXPECT_TRUE(text.contains(QStringLiteral("\nExec=\"") + program + QStringLiteral("\" --hidden\n")))
        << text.toStdString();

    LoginItem other; // a fresh object reads the entry back
    other.refresh();
    EXPECT_TRUE(other.enabled());

    item.set(false);
    EXPECT_FALSE(QFile::exists(entry()));
    EXPECT_FALSE(item.enabled());
    item.set(false); // nothing to remove is no failure
    EXPECT_TRUE(item.message().isEmpty());
    EXPECT_TRUE(TestEnv::logLines().isEmpty());
}

TEST_F(LoginItemTest, AnEntryHiddenOrSwitchedOffByTheDesktopCountsAsOff)
{
    // An entry counts as on unless a key says otherwise. Hidden=true means by the desktop entry
    // rules that the entry is to be treated as deleted, with or without spaces around the equals
    // sign. The GNOME key switches it off only when it is false.
    const struct {
        QByteArray content;
        bool enabled;
    } cases[] = {
        {"[Desktop Entry]\nType=Application\nExec=tavrel\n", true},
        {"[Desktop Entry]\nExec=tavrel\nHidden=true\n", false},
        {"[Desktop Entry]\nExec=tavrel\nHidden = true\n", false},
        {"[Desktop Entry]\nExec=tavrel\nX-GNOME-Autostart-enabled=false\n", false},
        {"[Desktop Entry]\nExec=tavrel\nX-GNOME-Autostart-enabled=true\nHidden=false\n", true},
    };
    LoginItem item;
    // One item goes through all the cases, so refresh() has to replace the previous answer; the
    // last case turns it from off back to on.
    for (const auto& c : cases) {
        writeFile(entry(), c.content);
        item.refresh();
        EXPECT_EQ(item.enabled(), c.enabled) << c.content.constData();
    }
}

TEST_F(LoginItemTest, ExecIsQuotedByTheDesktopEntryRules)
{
    // The program is quoted even when its path is plain, later arguments only when they need it:
    // a;b and the empty string do, --hidden and 50% do not. Percent signs are doubled because a
    // single one starts a field code, and a line break becomes \n so that the entry stays on one
    // line. The backslash in b\s becomes two by quoting and four by the string escape.
    const struct {
        QStringList command;
        QString exec;
    } cases[] = {
        {{QStringLiteral("/opt/Tavrel.app/Contents/MacOS/tavrel"), QStringLiteral("--hidden")},
         QStringLiteral("\"/opt/Tavrel.app/Contents/MacOS/tavrel\" --hidden")},
        {{QStringLiteral("/home/a b/アプリ/tavrel"), QStringLiteral("--hidden")},
         QStringLiteral("\"/home/a b/アプリ/tavrel\" --hidden")},
        // Inside quotes " ` $ \ take a backslash; the string escapes then double every backslash.
        {{QStringLiteral("/x/\"q\"/`c`/$HOME/b\\s/tavrel")},
         QStringLiteral("\"/x/\\\\\"q\\\\\"/\\\\`c\\\\`/\\\\$HOME/b\\\\\\\\s/tavrel\"")},
        {{QStringLiteral("/x/100%/tavrel"), QStringLiteral("50%")}, QStringLiteral("\"/x/100%%/tavrel\" 50%%")},
        {{QStringLiteral("/x/line\nbreak/tavrel"), QStringLiteral("a;b"), QString()},
         QStringLiteral("\"/x/line\\nbreak/tavrel\" \"a;b\" \"\"")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Autostart::execLine(c.command), c.exec) << c.command.join(QLatin1Char('|')).toStdString();
}

TEST_F(LoginItemTest, AFailedRegistrationPublishesTheFailureAndLogsIt)
{
    // A file where the autostart folder belongs fails even for root.
    writeFile(home() + QStringLiteral("/xdg-config/autostart"), "not a folder");
    LoginItem item;
    item.set(true);
    EXPECT_FALSE(item.enabled());
    EXPECT_TRUE(item.message().startsWith(QStringLiteral("登録できませんでした: "))) << item.message().toStdString();
    // Something must follow the fixed text, so that the user also sees a reason.
    EXPECT_GT(item.message().size(), QStringLiteral("登録できませんでした: ").size());
    ASSERT_EQ(TestEnv::logLines().size(), 1);
    EXPECT_TRUE(TestEnv::logLines().first().startsWith(QStringLiteral("Tavrel: ログイン項目の登録に失敗しました: ")));

    QFile::remove(home() + QStringLiteral("/xdg-config/autostart"));
    // With the obstacle gone, a refresh alone drops the old failure message, without another call
    // to set().
    item.refresh();
    EXPECT_TRUE(item.message().isEmpty());
}

TEST_F(LoginItemTest, AFailedRemovalKeepsTheRealStateAndSaysSo)
{
    // An entry that cannot be removed: a folder with something in it, again even for root.
    QDir().mkpath(entry() + QStringLiteral("/inside"));
    LoginItem item;
    item.set(false);
    // Removal has its own wording, here and in the log, so a failure to switch off cannot be
    // mistaken for a failed registration.
    EXPECT_TRUE(item.message().startsWith(QStringLiteral("解除できませんでした: "))) << item.message().toStdString();
    ASSERT_EQ(TestEnv::logLines().size(), 1);
    EXPECT_TRUE(TestEnv::logLines().first().startsWith(QStringLiteral("Tavrel: ログイン項目の解除に失敗しました: ")));
}

TEST_F(LoginItemTest, SnapshotModeCanShowTheApprovalState)
{
    Snapshot::setEnvForTesting(Environment{{QStringLiteral("TAVREL_SNAPSHOT_LOGIN"), QStringLiteral("approval")}});
    LoginItem item;
    item.refresh();
    EXPECT_FALSE(item.needsApproval()) << "the snapshot mode is off";

    // TAVREL_SNAPSHOT is what turns the mode on; the login variable alone had no effect above.
    Snapshot::setEnvForTesting(Environment{{QStringLiteral("TAVREL_SNAPSHOT"), QStringLiteral("/tmp/shot.png")},
                                           {QStringLiteral("TAVREL_SNAPSHOT_LOGIN"), QStringLiteral("approval")}});
    // Attached after the first refresh, so the spy counts only the change to needing approval.
    QSignalSpy approval(&item, &LoginItem::needsApprovalChanged);
    item.refresh();
    // Waiting for approval counts as on: both flags are true together.
    EXPECT_TRUE(item.enabled());
    EXPECT_TRUE(item.needsApproval());
    EXPECT_EQ(item.message(), QStringLiteral("システム設定の「一般」→「ログイン項目と機能拡張」で許可が必要です"));
    EXPECT_EQ(approval.count(), 1);
    // The state is only shown; nothing was registered to produce it.
    EXPECT_FALSE(QFile::exists(entry()));
}
