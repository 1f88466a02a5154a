#include "fake-desktop/FakeDesktop.h"

#include "engine/AppModel.h"
#include "model/Settings.h"
#include "support/SystemRunTest.h"

#include <QGuiApplication>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

using namespace FakeDesktop;

namespace {

const QString unreadableNotice =
    QStringLiteral("このデスクトップでは操作のない時間を読み取れないため、画面を暗くできません。");
const QString unreadableLog =
    QStringLiteral("Tavrel: このデスクトップでは操作のない時間を読み取れないため、画面を暗くできません");

// A run that dims when idle, on the system's own dimmer and idle source under Wayland (no X server
// whose idle time counts).
class AppModelIdleTest : public SystemRunTest {
protected:
    void SetUp() override
    {
        TempHomeTest::SetUp();
        TAVREL_REQUIRE_FAKE_DESKTOP();
        ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("wayland"));
    }

    // A one-minute dim threshold, so that no run of the test dims.
    void startDimmingRun()
    {
        makeModel();
        m_model->editSettings([](Settings& s) {
            s.preventDisplaySleep = true;
            s.dimWhenIdle = true;
            s.dimMinutes = 1;
        });
        m_model->setChoice(QStringLiteral("1"));
        m_model->start();
        ASSERT_EQ(m_model->phase(), Phase::running);
    }

    // Each tick of the run asks the dimmer once.
    void waitTicks(int ticks)
    {
        QSignalSpy spy(m_model.get(), &AppModel::nowChanged);
        ASSERT_TRUE(TestEnv::waitUntil([&] { return spy.count() >= ticks; }, 30000));
    }

    QStringList macTexts() const
    {
        QStringList texts;
        for (const auto& [body, category] : m_notices.mac)
            texts << body;
        return texts;
    }
};

} // namespace

TEST_F(AppModelIdleTest, WithoutAnIdleServiceTheRunSaysOnceThatItCannotDim)
{
    ASSERT_TRUE(stopService(Bus::session, mutterIdle));
    ASSERT_TRUE(stopService(Bus::session, screenSaver));
    TestEnv::logLines().clear();
    startDimmingRun();

    ASSERT_TRUE(TestEnv::waitUntil([&] { return macTexts().contains(unreadableNotice); }, 30000));
    waitTicks(3); // more ticks tell nothing more
    EXPECT_EQ(macTexts().count(unreadableNotice), 1);
    EXPECT_EQ(TestEnv::logLines().count(unreadableLog), 1) << TestEnv::logLines().join(u'\n').toStdString();
    // The choice stays the user's.
    EXPECT_TRUE(m_model->settings().dimWhenIdle);
    EXPECT_EQ(m_model->settings().display(), DisplayChoice::dim);

    // A later run on the same desktop says it again.
    m_model->finish(FinishReason::user);
    m_model->backToSetup();
    m_model->start();
    ASSERT_EQ(m_model->phase(), Phase::running);
    ASSERT_TRUE(TestEnv::waitUntil([&] { return macTexts().count(unreadableNotice) == 2; }, 30000));
}

TEST_F(AppModelIdleTest, AnIdleServiceThatAnswersTellsNothing)
{
    ASSERT_TRUE(stopService(Bus::session, mutterIdle)); // the screen saver's idle time is read
    TestEnv::logLines().clear();
    startDimmingRun();

    waitTicks(3);
    EXPECT_FALSE(macTexts().contains(unreadableNotice));
    EXPECT_FALSE(TestEnv::logLines().contains(unreadableLog));
}
