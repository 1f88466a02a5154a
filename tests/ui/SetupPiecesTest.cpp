/*
 * Checks the texts that go with the lid switch and the button whose menu picks the minutes before
 * the display dims. The lid texts depend on nothing but their arguments, so they are compared from
 * a table. The menu button reads and writes through a binding to the fixture's fields, so a test
 * sees the stored value and how often it was written. A pick updates the button's text by itself,
 * while a value changed behind its back is followed by refresh().
 */
#include "ui/ToolTip.h"
#include "ui/WidgetShots.h"

#include "support/TestEnv.h"
#include "ui/DimMinutesMenu.h"
#include "ui/LidText.h"

#include <QMenu>
#include <QTest>

TEST(LidText, SwitchLabelAndOffNoteFollowTheLidAndPower)
{
    EXPECT_EQ(LidText::switchLabel(true), QStringLiteral("電源アダプタや外部ディスプレイを外してもスリープさせない"));
    // The key names a Mac; the table gives the Linux words.
    EXPECT_EQ(LidText::switchLabel(false), QStringLiteral("ノートパソコンを閉じてもスリープさせない"));

    struct Case {
        bool clamshell, external, onAC;
        const char* note;
    };
    // A display alone is not enough to work closed: {false, true, false} asks for the adapter too.
    // Power alone gives the same note as neither.
    const Case cases[] = {
        // Closed on a display wins over everything else.
        {true, true, true, "オフのままだと、電源アダプタか外部ディスプレイを外したときにスリープします"},
        {true, false, false, "オフのままだと、電源アダプタか外部ディスプレイを外したときにスリープします"},
        {false, true, true, "このままでも閉じて使えます（電源アダプタか外部ディスプレイを外すとスリープ）"},
        {false, true, false,
         "外部ディスプレイが接続されています。電源アダプタも接続すれば、このままでも閉じて使えます"},
        {false, false, true, "オフのときは、閉じるとスリープします"},
        {false, false, false, "オフのときは、閉じるとスリープします"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LidText::offNote(c.clamshell, c.external, c.onAC), QString::fromUtf8(c.note))
            << c.clamshell << c.external << c.onAC;
}

class DimMinutesMenuTest : public WidgetTest {
protected:
    Binding<int> binding()
    {
        // Both functions capture the fixture, so a menu built on them must not outlive it; the
        // tests keep theirs as locals.
        return {[this] { return m_minutes; },
                [this](const int& minutes) {
                    m_minutes = minutes;
                    ++m_writes;
                }};
    }

    int m_minutes = 5;
    // Counted apart from the value, so that writing the same number again would show as well.
    int m_writes = 0;
};

TEST_F(DimMinutesMenuTest, OffersTheChoicesInOrderAndWritesThePickedOne)
{
    DimMinutesMenu menu(binding());
    WidgetShots::grab(&menu, QStringLiteral("dim-minutes-menu"));
    EXPECT_EQ(menu.text(), QStringLiteral("5分 ▾"));
    EXPECT_EQ(menu.toolTip(), ToolTip::plain(QStringLiteral(
                                  "操作がないまま、この時間がたったらディスプレイを暗くします（触ると元に戻ります）")));
    QStringList titles;
    for (QAction* item : menu.menu()->actions())
        titles << item->text();
    EXPECT_EQ(titles, (QStringList{QStringLiteral("1分"), QStringLiteral("3分"), QStringLiteral("5分"),
                                   QStringLiteral("10分"), QStringLiteral("15分"), QStringLiteral("30分")}));
    EXPECT_EQ(m_writes, 0);

    // Index 4 is the fifth entry, 15 minutes. The text must follow without a call to refresh().
    menu.menu()->actions().at(4)->trigger();
    EXPECT_EQ(m_minutes, 15);
    EXPECT_EQ(m_writes, 1);
    EXPECT_EQ(menu.text(), QStringLiteral("15分 ▾"));
}

TEST_F(DimMinutesMenuTest, ShowsAStoredValueOutsideTheListAndOpensOnClick)
{
    // 7 is not among the offered 1, 3, 5, 10, 15 and 30, and must be shown as it is instead of
    // being moved to a neighbour.
    m_minutes = 7;
    DimMinutesMenu menu(binding());
    WidgetShots::grab(&menu, QStringLiteral("dim-minutes-menu-7"));
    EXPECT_EQ(menu.text(), QStringLiteral("7分 ▾"));
    m_minutes = 30;
    menu.refresh();
    EXPECT_EQ(menu.text(), QStringLiteral("30分 ▾"));

    QTest::mouseClick(&menu, Qt::LeftButton);
    ASSERT_TRUE(TestEnv::waitUntil([&] { return menu.menu()->isVisible(); }));
    menu.menu()->close();
    // Opening the menu and closing it without a pick leaves the stored value unwritten.
    EXPECT_EQ(m_writes, 0);
}
