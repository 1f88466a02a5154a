/*
 * Checks that prettyFromMachineInfo finds PRETTY_HOSTNAME wherever its line stands and undoes its
 * quoting.
 */
#include "platform/HostName.h"

#include <gtest/gtest.h>

TEST(HostNameTest, ThePrettyNameIsTakenFromMachineInfoWithItsQuotingUndone)
{
    // Single, double and no quotes are accepted; escapes inside double quotes are resolved. An
    // empty value and a missing key both give an empty name.
    const struct {
        QByteArray text;
        QString name;
    } cases[] = {
        {"PRETTY_HOSTNAME=\"Taro's ThinkPad\"\nICON_NAME=computer-laptop\n", QStringLiteral("Taro's ThinkPad")},
        {"ICON_NAME=computer\nPRETTY_HOSTNAME='太郎のノート'\n", QStringLiteral("太郎のノート")},
        {"PRETTY_HOSTNAME=plain\n", QStringLiteral("plain")},
        {"PRETTY_HOSTNAME=\"say \\\"hi\\\" \\\\ bye\"\n", QStringLiteral("say \"hi\" \\ bye")},
        {"PRETTY_HOSTNAME=\"\"\n", QString()},
        {"CHASSIS=laptop\n", QString()},
        {"", QString()},
    };
    for (const auto& c : cases)
        EXPECT_EQ(HostName::prettyFromMachineInfo(c.text), c.name) << c.text.constData();
}
