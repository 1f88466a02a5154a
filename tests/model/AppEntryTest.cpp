/*
 * Checks how the list of running applications becomes the list a user picks from: background
 * programs and this process are dropped, a missing name is replaced, and the rest is sorted by
 * name. The system's list is a fake that each test fills before it calls AppEntry::list.
 */
#include "model/AppEntry.h"

#include "support/FakeRunningApps.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

namespace {

class AppEntryTest : public ::testing::Test {
protected:
    FakeRunningApps m_apps;
};

QStringList names(const QList<AppEntry>& entries)
{
    QStringList out;
    for (const AppEntry& e : entries)
        out << e.name;
    return out;
}

} // namespace

TEST_F(AppEntryTest, OnlyRegularApplicationsOtherThanThisOne)
{
    // The third entry below carries the test's own process id, which is how the list recognises
    // itself.
    const auto self = static_cast<qint32>(QCoreApplication::applicationPid());
    m_apps.apps = QList<RunningApp>{
        FakeRunningApps::app(200, QStringLiteral("org.gnome.TextEditor"), QStringLiteral("テキストエディター")),
        FakeRunningApps::app(201, QStringLiteral("nm-applet"), QStringLiteral("Network"), false),
        FakeRunningApps::app(self, QStringLiteral("jp.hedmarsk.tavrel"), QStringLiteral("OVタヴレル")),
        FakeRunningApps::app(202, QStringLiteral("nameless"), std::nullopt),
    };
    // Two of the four remain: 201 is marked as not regular and one is this process. 202 has no
    // name and is shown by its number, "PID 202".
    EXPECT_EQ(AppEntry::list(m_apps),
              (QList<AppEntry>{{202, QStringLiteral("PID 202")}, {200, QStringLiteral("テキストエディター")}}));
}

TEST_F(AppEntryTest, SortedLikeAFileManagerAndStable)
{
    m_apps.apps = QList<RunningApp>{
        FakeRunningApps::app(10, QStringLiteral("a"), QStringLiteral("Editor 10")),
        FakeRunningApps::app(11, QStringLiteral("b"), QStringLiteral("browser")),
        FakeRunningApps::app(12, QStringLiteral("c"), QStringLiteral("Editor 9")),
        FakeRunningApps::app(13, QStringLiteral("d"), QStringLiteral("Browser")),
        FakeRunningApps::app(14, QStringLiteral("e"), QStringLiteral("Terminal")),
        FakeRunningApps::app(15, QStringLiteral("e"), QStringLiteral("Terminal")),
    };
    const QList<AppEntry> list = AppEntry::list(m_apps);
    // Case is ignored and digits compare as numbers, so "Editor 9" comes before "Editor 10"
    // although "1" sorts before "9" as text.
    EXPECT_EQ(names(list),
              (QStringList{QStringLiteral("browser"), QStringLiteral("Browser"), QStringLiteral("Editor 9"),
                           QStringLiteral("Editor 10"), QStringLiteral("Terminal"), QStringLiteral("Terminal")}));
    EXPECT_EQ(list[0].pid, 11) << "names that compare equal keep the system's order";
    // The two terminals share both identifier and name, so their process ids alone show that 14
    // stayed ahead of 15.
    EXPECT_EQ(list[4].pid, 14);
    EXPECT_EQ(list[5].pid, 15);
}
