#include "platform/SystemFonts.h"

#include <gtest/gtest.h>

// The project's set-up installs a Japanese font; a language no installed font covers has none.
TEST(SystemFontsTest, JapaneseHasTheFontThatCoversItAndAnUncoveredLanguageNone)
{
    const QString japanese = SystemFonts::sansFamilyFor(QStringLiteral("ja"));
    EXPECT_FALSE(japanese.isEmpty());
    EXPECT_EQ(SystemFonts::sansFamilyFor(QStringLiteral("ja")), japanese);
    EXPECT_TRUE(SystemFonts::sansFamilyFor(QStringLiteral("tlh")).isEmpty());
}
