/*
 * Checks the version comparison against a table of pairs: pieces compare as numbers, so 1.10 is
 * newer than 1.9, and a missing piece counts as zero, so neither of 1.2 and 1.2.0 is newer than
 * the other.
 */
#include "update/UpdateVersion.h"

#include <gtest/gtest.h>

namespace {

TEST(UpdateVersionTest, ComparesPieceByPiece)
{
    const struct {
        const char* candidate;
        const char* current;
        bool newer;
    } cases[] = {
        {"1.10", "1.9", true},   {"1.9", "1.10", false},  {"2", "1.99", true},    {"1.22", "1.22", false},
        {"1.2", "1.2.0", false}, {"1.2.0", "1.2", false}, {"1.2.1", "1.2", true}, {" 1.23 ", "1.22", true},
        {"", "1.0", false},      {"1.0", "", false},      {"abc", "1.0", false},  {"1.0", "abc", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.candidate) + " vs " + c.current);
        EXPECT_EQ(UpdateVersion::isNewer(QString::fromLatin1(c.candidate), QString::fromLatin1(c.current)), c.newer);
    }
}

} // namespace
