#include "engine/LidSteps.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

TEST(LidStepsTest, OnlyTheLatestStepEndsTheBusyText)
{
    LidSteps steps;
    QSignalSpy changed(&steps, &LidSteps::busyTextChanged);
    EXPECT_FALSE(steps.isBusy());

    const quint64 first = steps.begin(QStringLiteral("one"));
    const quint64 second = steps.begin(QStringLiteral("two")); // overtakes the first
    EXPECT_EQ(steps.busyText(), std::optional<QString>(QStringLiteral("two")));
    EXPECT_FALSE(steps.end(first)); // outdated: the text stays
    EXPECT_TRUE(steps.isBusy());
    EXPECT_TRUE(steps.end(second));
    EXPECT_FALSE(steps.isBusy());
    steps.end(second); // already ended: nothing more changes
    EXPECT_EQ(changed.count(), 3);

    const quint64 same = steps.begin(QStringLiteral("two"));
    steps.begin(QStringLiteral("two")); // the same text again: no change to tell
    EXPECT_EQ(changed.count(), 4);
    EXPECT_FALSE(steps.end(same));
}
