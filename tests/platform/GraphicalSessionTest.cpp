/*
 * Checks when GraphicalSession finds a usable display in an environment, and that its message for
 * a missing one fits on a single line. Each environment is built by hand, so the variables of the
 * running session play no part.
 */
#include "platform/GraphicalSession.h"

#include <gtest/gtest.h>

namespace {

QProcessEnvironment envOf(std::initializer_list<std::pair<const char*, const char*>> values)
{
    QProcessEnvironment env;
    for (const auto& [name, value] : values)
        env.insert(QString::fromLatin1(name), QString::fromLatin1(value));
    return env;
}

} // namespace

TEST(GraphicalSessionTest, ADisplayOrAPlatformWithoutOneIsNeeded)
{
    // An empty variable counts as unset. The offscreen platform needs no display, while xcb and
    // wayland still do, also when given as a list.
    const struct {
        QProcessEnvironment env;
        bool available;
    } cases[] = {
        {envOf({}), false},
        {envOf({{"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}}), false},
        {envOf({{"DISPLAY", ":0"}}), true},
        {envOf({{"WAYLAND_DISPLAY", "wayland-0"}}), true},
        {envOf({{"QT_QPA_PLATFORM", "offscreen"}}), true},
        {envOf({{"QT_QPA_PLATFORM", "xcb"}}), false},
        {envOf({{"QT_QPA_PLATFORM", "wayland"}}), false},
        {envOf({{"QT_QPA_PLATFORM", "wayland;xcb"}}), false},
        {envOf({{"QT_QPA_PLATFORM", "xcb"}, {"DISPLAY", ":99"}}), true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(GraphicalSession::available(c.env), c.available) << c.env.toStringList().join(u' ').toStdString();
}

TEST(GraphicalSessionTest, TheMessageIsOneJapaneseLine)
{
    const QString text = GraphicalSession::missingText();
    EXPECT_FALSE(text.contains(QLatin1Char('\n')));
    EXPECT_TRUE(text.contains(QStringLiteral("画面が見つかりません")));
}
