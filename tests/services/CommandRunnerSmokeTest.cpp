/*
 * Checks the success flag, text and kind given by AdminResult's ok, failed and cancelled
 * factories.
 */
#include "services/AdminResult.h"

#include <gtest/gtest.h>

TEST(AdminResult, FactoriesGiveTheirKinds)
{
    EXPECT_TRUE(AdminResult::ok().isOk());
    EXPECT_EQ(AdminResult::failed(QStringLiteral("x")).text, QStringLiteral("x"));
    EXPECT_EQ(AdminResult::cancelled().kind, AdminResult::Kind::cancelled);
}
