// How the administrator program's result reads; the real program never runs in a test.
#include "services/AdminPrompt.h"
#include "model/L.h"

#include <gtest/gtest.h>

TEST(AdminPrompt, StatusOfTheAdministratorProgramGivesTheOutcome)
{
    // Status 0 succeeds whatever standard error holds, and 126 is a cancel whose text is dropped.
    // The other rows fail with the trimmed text; 127 puts it into a sentence of its own, or uses a
    // plain sentence when there is none.
    const struct {
        CommandResult result;
        AdminResult expected;
    } cases[] = {
        {{0, {}, QStringLiteral("noise\n")}, AdminResult::ok()},
        {{126, {}, QStringLiteral("Error executing command as another user: Request dismissed\n")},
         AdminResult::cancelled()},
        {{127, {}, QStringLiteral(" Not authorized\n")},
         AdminResult::failed(
             L(QStringLiteral("管理者の権限を得られませんでした: %@"), QStringLiteral("Not authorized")))},
        {{127, {}, {}}, AdminResult::failed(L(QStringLiteral("管理者の権限を得られませんでした。")))},
        {{1, {}, QStringLiteral("  pmset: failed\n")}, AdminResult::failed(QStringLiteral("pmset: failed"))},
        {{-1, {}, QStringLiteral("/usr/bin/pkexec を起動できませんでした: x")},
         AdminResult::failed(QStringLiteral("/usr/bin/pkexec を起動できませんでした: x"))},
    };
    // The printed status points to the failing row, except for 127, which two rows share.
    for (const auto& c : cases)
        EXPECT_EQ(AdminPrompt::resultOf(c.result), c.expected) << c.result.status;
}
