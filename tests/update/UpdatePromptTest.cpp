/*
 * Follows UpdatePrompt as it records the version of each launch and announces an update. The
 * record lies in the user defaults, which the base fixture moves into a temporary HOME, while
 * UpdatePromptTest collects alerts in m_alerts and points AppBundle at a folder of the test's own.
 * The announcement comes after beginLaunch() has returned, so a test has to wait for it.
 */
#include "update/UpdatePrompt.h"

#include "engine/Alerts.h"
#include "model/AppInfo.h"
#include "platform/AppBundle.h"
#include "platform/UserDefaults.h"
#include "support/TestEnv.h"

#include <QDir>
#include <QFile>

namespace {

// A temporary HOME whose XDG_CONFIG_HOME is inside it, so that the user defaults land there too.
class UserDefaultsTest : public TempHomeTest {
protected:
    void SetUp() override
    {
        TempHomeTest::SetUp();
        m_oldXdg = qgetenv("XDG_CONFIG_HOME");
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(home() + QStringLiteral("/.config")));
    }

    void TearDown() override
    {
        if (m_oldXdg.isNull())
            qunsetenv("XDG_CONFIG_HOME");
        else
            qputenv("XDG_CONFIG_HOME", m_oldXdg);
        TempHomeTest::TearDown();
    }

private:
    QByteArray m_oldXdg;
};

// Must be the same key that UpdatePrompt uses, because the tests plant and read the record
// directly.
const QString lastKey = QStringLiteral("updatePrompt.lastLaunchedVersion");

class UpdatePromptTest : public UserDefaultsTest {
protected:
    void SetUp() override
    {
        UserDefaultsTest::SetUp();
        // Answers at once with 0, so no alert waits for a click. The function holds this fixture's
        // pointer and therefore has to be taken out in TearDown().
        Alerts::setPresenterForTesting([this](const AlertContent& content) {
            m_alerts << content;
            return 0;
        });
    }

    void TearDown() override
    {
        Alerts::setPresenterForTesting({});
        // The text function and the bundle path belong to the whole process, so they are set back
        // for the tests that follow.
        UpdatePrompt::localize = [](const QString& text) { return text; };
        AppBundle::setPathForTesting(QStringLiteral(TAVREL_TEST_BUNDLE));
        UserDefaultsTest::TearDown();
    }

    // Creates an empty folder and makes it pass for the running application's bundle; its name and
    // place are what the tests vary.
    void installAt(const QString& relative)
    {
        const QString path = home() + QLatin1Char('/') + relative;
        QDir().mkpath(path);
        AppBundle::setPathForTesting(path);
    }

    QVariant last() const { return UserDefaults::open()->value(lastKey); }

    QList<AlertContent> m_alerts;
};

TEST_F(UpdatePromptTest, RecordLaunchTellsWhetherTheVersionGrew)
{
    const struct {
        std::optional<QVariant> before;
        bool grew;
    } cases[] = {
        {std::nullopt, false},                     // first launch ever
        {QVariant(QStringLiteral("1.0")), true},   // updated
        {QVariant(QStringLiteral("1.22")), false}, // same version again
        {QVariant(QStringLiteral("9.0")), false},  // an older copy started
        {QVariant(QStringList{"1", "0"}), false},  // not a text
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.before ? c.before->toString().toStdString() : "absent");
        // Each case starts without a record, since the call in the case before has left 1.22
        // behind.
        UserDefaults::open()->remove(lastKey);
        if (c.before)
            UserDefaults::open()->setValue(lastKey, *c.before);
        EXPECT_EQ(UpdatePrompt::recordLaunch(QStringLiteral("1.22")), c.grew);
        // The launch replaces whatever was recorded, even the higher 9.0 and the list that is not
        // a text.
        EXPECT_EQ(last(), QVariant(QStringLiteral("1.22")));
    }
}

TEST_F(UpdatePromptTest, AfterAnUpdateTheLaunchSaysSoALittleLater)
{
    installAt(QStringLiteral("Applications/Tavrel.app"));
    UserDefaults::open()->setValue(lastKey, QStringLiteral("0.1"));
    // The marks around a text show that it went through localize; the expected message and
    // informative text both carry them.
    UpdatePrompt::localize = [](const QString& text) { return QStringLiteral("«") + text + QStringLiteral("»"); };

    EXPECT_FALSE(UpdatePrompt::beginLaunch());
    EXPECT_EQ(last(), QVariant(AppInfo::version()));
    // The record is already new at this point but no alert has come yet, which proves that the
    // launch itself is not held up by it.
    EXPECT_TRUE(m_alerts.isEmpty());
    ASSERT_TRUE(TestEnv::waitUntil([this] { return !m_alerts.isEmpty(); }));
    ASSERT_EQ(m_alerts.size(), 1);
    EXPECT_EQ(m_alerts[0].message, QStringLiteral("«アップデートが完了しました»"));
    EXPECT_EQ(m_alerts[0].informative, QStringLiteral("«バージョン ") + AppInfo::version() + QStringLiteral("»"));
}

TEST_F(UpdatePromptTest, CopyThatCannotReplaceItselfKeepsNoRecord)
{
    // Unlike the folder in the test before, this one has no .app ending. The planted 0.1 has to
    // survive, where a recorded launch would have put the current version in its place.
    installAt(QStringLiteral("Downloads/tavrel"));
    UserDefaults::open()->setValue(lastKey, QStringLiteral("0.1"));
    EXPECT_FALSE(UpdatePrompt::beginLaunch());
    EXPECT_EQ(last(), QVariant(QStringLiteral("0.1")));
}

} // namespace
