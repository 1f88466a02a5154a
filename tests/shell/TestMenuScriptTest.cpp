#include "shell/TestMenuScript.h"

#include <gtest/gtest.h>

namespace {

TEST(TestMenuScriptTest, ParsesActionsWithTags)
{
    const auto steps = TestMenuScript::parse(QStringLiteral("startDuration:3, togglePause,extendHour,closeToTray"));
    ASSERT_TRUE(steps);
    const QList<TestMenuScript::Step> expected{{MenuAction::startDuration, 3, QStringLiteral("startDuration")},
                                               {MenuAction::togglePause, 0, QStringLiteral("togglePause")},
                                               {MenuAction::extendHour, 0, QStringLiteral("extendHour")},
                                               {MenuAction::none, 0, QStringLiteral("closeToTray")}};
    EXPECT_EQ(*steps, expected);
}

// A script with a mistake runs nothing rather than part of itself; the shell's own actions (the
// window, settings, quitting) are not the script's.
TEST(TestMenuScriptTest, RejectsWhatItCannotRun)
{
    for (const char* text : {"", "  ", "startDuration:x", "togglePause,bogus", "stop:1:2", "terminate", "openWindow"}) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(TestMenuScript::parse(QString::fromUtf8(text)));
    }
}

} // namespace
