#include "MenusTest.h"

#include "menus/HelpBrowser.h"
#include "menus/HelpWindow.h"
#include "support/LoopbackServer.h"

#include <QApplication>
#include <QTest>
#include <QTextBlock>

namespace {

// The help window at the keyboard: what is drawn as focused takes Return, Enter and Space as a
// click would, and nothing else does. Keys go to the shown, active window, as a user's do.
class HelpKeysTest : public MenusTest {
protected:
    void SetUp() override
    {
        MenusTest::SetUp();
        const QByteArray html = "text/html; charset=utf-8";
        m_server.route("/apps/tavrel/help/", {200,
                                              "<html><body><p>ヘルプ <a href=\"lid.html\">ふた</a> "
                                              "<a href=\"/apps/tavrel/?app=1\">サイト</a></p></body></html>",
                                              false,
                                              {},
                                              html});
        m_server.route("/apps/tavrel/help/lid.html", {200, "<p>ふたを閉じる</p>", false, {}, html});
    }

    std::unique_ptr<HelpWindow> shown(const QUrl& url)
    {
        auto w = std::unique_ptr<HelpWindow>(static_cast<HelpWindow*>(StandardMenus::makeHelpWindow(url, {})));
        w->show();
        w->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(w.get()));
        return w;
    }

    static void press(HelpWindow& w, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::keyClick(w.windowHandle(), key, modifiers);
    }

    static bool shows(const HelpBrowser& browser, const QString& text) { return browser.toPlainText().contains(text); }

    QUrl help(const char* path = "/apps/tavrel/help/") const { return QUrl(m_server.url(QString::fromUtf8(path))); }

    LoopbackServer m_server;
};

struct ClickKey {
    const char* name;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
};

const ClickKey clickKeys[] = {
    {"Return", Qt::Key_Return, Qt::NoModifier},
    {"keypad Enter", Qt::Key_Enter, Qt::KeypadModifier},
    {"Space", Qt::Key_Space, Qt::NoModifier},
};

} // namespace

// The offline page opens with the keyboard focus on its button, where it is drawn; each key opens
// the help's address, or tells the user that nothing opened it.
TEST_F(HelpKeysTest, TheOfflinePagesButtonTakesTheKeysFromTheStart)
{
    const QUrl refused(LoopbackServer::closedUrl(QStringLiteral("/apps/tavrel/help/?app=1")));
    const QUrl address = refused.adjusted(QUrl::RemoveQuery);
    for (const bool fails : {false, true}) {
        for (const ClickKey& click : clickKeys) {
            SCOPED_TRACE(std::string(click.name) + (fails ? ", nothing opens" : ""));
            m_openFails = fails;
            m_opened.clear();
            m_alerts.clear();
            const auto w = shown(refused);
            ASSERT_TRUE(TestEnv::waitUntil([&] { return w->browser().showsOffline(); }));
            EXPECT_EQ(QApplication::focusWidget(), &w->browser());
            EXPECT_EQ(w->browser().focusedLink(), QStringLiteral("standardmenus-open:open"));

            press(*w, click.key, click.modifiers);
            EXPECT_EQ(m_opened, QList<QUrl>{address});
            if (!fails) {
                EXPECT_TRUE(m_alerts.isEmpty());
                continue;
            }
            ASSERT_EQ(m_alerts.size(), 1);
            EXPECT_EQ(m_alerts.first().message, QStringLiteral("ブラウザで開けませんでした"));
            EXPECT_TRUE(m_alerts.first().informative.contains(address.toDisplayString()));
        }
    }
}

// The button is the page's one control: Tab, Shift+Tab and a click beside it leave the focus on it,
// and a text selected on the page does not take the keys from it.
TEST_F(HelpKeysTest, TheOfflinePageNeverShowsItsButtonWithoutTheFocus)
{
    const QUrl refused(LoopbackServer::closedUrl(QStringLiteral("/apps/tavrel/help/?app=1")));
    const auto w = shown(refused);
    HelpBrowser& browser = w->browser();
    ASSERT_TRUE(TestEnv::waitUntil([&] { return browser.showsOffline(); }));
    const QString button = QStringLiteral("standardmenus-open:open");

    press(*w, Qt::Key_Tab);
    EXPECT_EQ(browser.focusedLink(), button);
    press(*w, Qt::Key_Tab, Qt::ShiftModifier);
    EXPECT_EQ(browser.focusedLink(), button);
    QTest::mouseClick(browser.viewport(), Qt::LeftButton, {}, QPoint(browser.viewport()->width() - 10, 10));
    EXPECT_EQ(browser.focusedLink(), button);
    EXPECT_TRUE(m_opened.isEmpty());

    QTextCursor heading(browser.document());
    heading.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
    browser.setTextCursor(heading);
    press(*w, Qt::Key_Return);
    EXPECT_EQ(m_opened.size(), 1);
    EXPECT_EQ(browser.focusedLink(), button);
}

// On a page that loads nothing is focused at first; Tab and Shift+Tab go from link to link and past
// the last one to none, and whatever link they leave focused takes the keys.
TEST_F(HelpKeysTest, TheFocusedLinkOfALoadedPageTakesTheKeys)
{
    for (const ClickKey& click : clickKeys) {
        SCOPED_TRACE(click.name);
        m_opened.clear();
        const auto w = shown(help());
        HelpBrowser& browser = w->browser();
        ASSERT_TRUE(TestEnv::waitUntil([&] { return shows(browser, QStringLiteral("サイト")); }));
        EXPECT_EQ(QApplication::focusWidget(), &browser);
        EXPECT_TRUE(browser.focusedLink().isEmpty());
        press(*w, click.key, click.modifiers);
        EXPECT_TRUE(m_opened.isEmpty());

        press(*w, Qt::Key_Tab);
        EXPECT_EQ(browser.focusedLink(), QStringLiteral("lid.html"));
        press(*w, Qt::Key_Tab);
        press(*w, Qt::Key_Tab);
        EXPECT_TRUE(browser.focusedLink().isEmpty());
        press(*w, click.key, click.modifiers);
        EXPECT_TRUE(m_opened.isEmpty());
        press(*w, Qt::Key_Tab, Qt::ShiftModifier);
        EXPECT_EQ(browser.focusedLink(), QStringLiteral("/apps/tavrel/?app=1"));
        press(*w, click.key, click.modifiers);
        EXPECT_EQ(m_opened, QList<QUrl>{QUrl(m_server.url(QStringLiteral("/apps/tavrel/")))});

        press(*w, Qt::Key_Tab, Qt::ShiftModifier);
        EXPECT_EQ(browser.focusedLink(), QStringLiteral("lid.html"));
        press(*w, click.key, click.modifiers);
        ASSERT_TRUE(TestEnv::waitUntil([&] { return shows(browser, QStringLiteral("ふたを閉じる")); }));
        EXPECT_TRUE(browser.focusedLink().isEmpty());
    }
}

// A mouse selection that begins on a link is drawn as selected text, not as a focused link: Return
// leaves it alone.
TEST_F(HelpKeysTest, ReturnOnASelectionThatBeginsOnALinkFollowsNothing)
{
    const auto w = shown(help());
    HelpBrowser& browser = w->browser();
    ASSERT_TRUE(TestEnv::waitUntil([&] { return shows(browser, QStringLiteral("サイト")); }));
    const qsizetype requests = m_server.requests().size();
    QTextCursor selection(browser.document());
    selection.setPosition(browser.toPlainText().indexOf(QStringLiteral("ふた")));
    selection.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
    browser.setTextCursor(selection);
    press(*w, Qt::Key_Return);
    // Nothing may happen: time for a request that following a link would send.
    TestEnv::waitUntil([] { return false; }, 200);
    EXPECT_EQ(m_server.requests().size(), requests);
    EXPECT_TRUE(m_opened.isEmpty());
}

// Going back puts the focus on the link that was followed, drawn there; it takes the keys again.
TEST_F(HelpKeysTest, BackAndForwardKeepTheFocusedLinkTakingTheKeys)
{
    writeFile(home() + QStringLiteral("/help/index.html"), "<p>目次 <a href=\"lid.html\">ふた</a></p>");
    writeFile(home() + QStringLiteral("/help/lid.html"), "<p>ふたを閉じる</p>");
    const auto w = shown(QUrl::fromLocalFile(home() + QStringLiteral("/help/index.html")));
    HelpBrowser& browser = w->browser();
    press(*w, Qt::Key_Tab);
    press(*w, Qt::Key_Space);
    ASSERT_TRUE(shows(browser, QStringLiteral("ふたを閉じる")));

    press(*w, Qt::Key_Left, Qt::AltModifier);
    ASSERT_TRUE(shows(browser, QStringLiteral("目次")));
    EXPECT_EQ(browser.focusedLink(), QStringLiteral("lid.html"));
    press(*w, Qt::Key_Space);
    EXPECT_TRUE(shows(browser, QStringLiteral("ふたを閉じる")));

    press(*w, Qt::Key_Left, Qt::AltModifier);
    press(*w, Qt::Key_Right, Qt::AltModifier);
    EXPECT_TRUE(shows(browser, QStringLiteral("ふたを閉じる")));
    EXPECT_TRUE(browser.focusedLink().isEmpty());
    press(*w, Qt::Key_Return);
    EXPECT_TRUE(shows(browser, QStringLiteral("ふたを閉じる")));
}
