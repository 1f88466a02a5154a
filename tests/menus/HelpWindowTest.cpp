/*
 * Runs help windows against a loopback server and checks what they load, what they pass to the
 * browser, what they show when the help can't be reached, and what they keep between openings.
 * Loading is asynchronous, so the tests wait for a text to appear before they click or compare. A
 * click is made by emitting the browser's anchorClicked signal, and its effect is read from the
 * shown text, the server's requests and the addresses recorded by MenusTest.
 */
#include "MenusTest.h"

#include "menus/HelpBrowser.h"
#include "menus/HelpWindow.h"
#include "platform/UserDefaults.h"
#include "support/LoopbackServer.h"
#include "ui/WidgetShots.h"

#include <QApplication>
#include <QBuffer>

namespace {

using Navigation = StandardMenus::HelpLinkPolicy::Navigation;

// The two links cover both sides of the policy: "lid.html" resolves to a page in the help's
// folder, while "/apps/tavrel/" lies above it and is outside.
const QByteArray homePage = "<html><body><h1>ヘルプ</h1><img src=\"pic.png\">"
                            "<p><a href=\"lid.html\">ふた</a> <a href=\"/apps/tavrel/?app=1\">サイト</a></p>"
                            "</body></html>";

// The buffer writes straight into the byte array, so the image is encoded without a file.
QByteArray png()
{
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(Qt::blue);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

class HelpWindowTest : public MenusTest {
protected:
    void SetUp() override
    {
        MenusTest::SetUp();
        const QByteArray html = "text/html; charset=utf-8";
        m_server.route("/apps/tavrel/help/", {200, homePage, false, {}, html});
        m_server.route("/apps/tavrel/help/lid.html", {200, "<p>ふたを閉じる</p>", false, {}, html});
        m_server.route("/apps/tavrel/help/pic.png", {200, png(), false, {}, "image/png"});
        // This address is itself inside the help, so loading it is allowed; its target is on
        // another host.
        m_server.route("/apps/tavrel/help/away", {302, {}, false, "https://other.invalid/", {}});
    }

    QUrl help(const char* path = "/apps/tavrel/help/") const { return QUrl(m_server.url(QString::fromUtf8(path))); }

    // The caller owns the window, which is deleted when the pointer goes out of scope. The cast is
    // not checked at run time and relies on makeHelpWindow building a HelpWindow.
    static std::unique_ptr<HelpWindow> window(const QUrl& url)
    {
        return std::unique_ptr<HelpWindow>(static_cast<HelpWindow*>(StandardMenus::makeHelpWindow(url, {})));
    }

    static bool shows(const HelpBrowser& browser, const QString& text) { return browser.toPlainText().contains(text); }

    LoopbackServer m_server;
};

TEST_F(HelpWindowTest, PagesInsideStayLinksOutsideGoToTheBrowser)
{
    // helpUrl() adds the marker here, which is why the first request ends in "?app=1".
    const auto w = window(StandardMenus::helpUrl(help()));
    w->show();
    HelpBrowser& browser = w->browser();
    ASSERT_TRUE(TestEnv::waitUntil([&] { return shows(browser, QStringLiteral("サイト")); }));
    EXPECT_EQ(m_server.requests().first(), "/apps/tavrel/help/?app=1");
    EXPECT_EQ(w->windowTitle(), QStringLiteral("ヘルプ"));
    EXPECT_EQ(w->size(), QSize(760, 680));
    // Its image arrives after the page.
    ASSERT_TRUE(TestEnv::waitUntil([&] { return m_server.requests().contains("/apps/tavrel/help/pic.png"); }));

    // The address is given as written in the page. The browser has to resolve it against the
    // current page before the policy can judge it, and the marker is gone from what is recorded.
    Q_EMIT browser.anchorClicked(QUrl(QStringLiteral("/apps/tavrel/?app=1")));
    EXPECT_EQ(m_opened, QList<QUrl>{QUrl(m_server.url(QStringLiteral("/apps/tavrel/")))});
    EXPECT_TRUE(shows(browser, QStringLiteral("サイト")));

    Q_EMIT browser.anchorClicked(QUrl(QStringLiteral("lid.html")));
    ASSERT_TRUE(TestEnv::waitUntil([&] { return shows(browser, QStringLiteral("ふたを閉じる")); }));
    // The inside link was resolved too, and the count of opened addresses stays at the one from
    // the link before.
    EXPECT_EQ(browser.currentUrl(), help("/apps/tavrel/help/lid.html"));
    EXPECT_EQ(m_opened.size(), 1);
}

TEST_F(HelpWindowTest, RedirectOutOfTheHelpIsCancelled)
{
    const auto w = window(help());
    ASSERT_TRUE(TestEnv::waitUntil([&] { return shows(w->browser(), QStringLiteral("サイト")); }));
    const qsizetype before = m_server.requests().size();
    // This is a navigation without a click, so the policy gives an outside target neither to the
    // window nor to the browser.
    w->browser().navigate(help("/apps/tavrel/help/away"), Navigation::other);
    ASSERT_TRUE(TestEnv::waitUntil([&] { return m_server.requests().size() == before + 1; }));
    // Nothing may happen: time for the redirect's page or the offline page to be shown, were it wrong.
    TestEnv::waitUntil([] { return false; }, 200);
    EXPECT_TRUE(shows(w->browser(), QStringLiteral("サイト")));
    EXPECT_FALSE(w->browser().showsOffline());
    EXPECT_TRUE(m_opened.isEmpty());
}

TEST_F(HelpWindowTest, UnreachableHelpShowsTheOfflinePageWhoseButtonOpensTheHome)
{
    // Loading from this address has to fail, since that is what brings up the offline page.
    const QUrl refused(LoopbackServer::closedUrl(QStringLiteral("/apps/tavrel/help/?app=1")));

    const auto w = window(refused);
    ASSERT_TRUE(TestEnv::waitUntil([&] { return w->browser().showsOffline(); }));
    EXPECT_TRUE(shows(w->browser(), QStringLiteral("ヘルプを読み込めませんでした")));
    EXPECT_TRUE(shows(w->browser(), QStringLiteral("ブラウザで開く")));
    WidgetShots::grab(w.get(), QStringLiteral("help-offline-light"));

    // The button's address is no real page. It stands for the help's home, which is opened without
    // the "?app=1" it was loaded with.
    Q_EMIT w->browser().anchorClicked(QUrl(QStringLiteral("standardmenus-open:open")));
    EXPECT_EQ(m_opened, QList<QUrl>{refused.adjusted(QUrl::RemoveQuery)});
}

TEST_F(HelpWindowTest, OpenHelpMakesOneWindowAndShowsItAgainInItsState)
{
    StandardMenus::openHelp(StandardMenus::Help::web(help()), QStringLiteral("OVタヴレルヘルプ"));
    // openHelp() hands back no window, so it is looked up among the application's top-level
    // widgets; the cast gives null for widgets of other classes.
    HelpWindow* first = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (auto* hw = qobject_cast<HelpWindow*>(w); hw && hw->isVisible())
            first = hw;
    }
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->windowTitle(), QStringLiteral("OVタヴレルヘルプ"));
    ASSERT_TRUE(TestEnv::waitUntil([&] { return shows(first->browser(), QStringLiteral("サイト")); }));
    Q_EMIT first->browser().anchorClicked(QUrl(QStringLiteral("lid.html")));
    ASSERT_TRUE(TestEnv::waitUntil([&] { return shows(first->browser(), QStringLiteral("ふたを閉じる")); }));
    // Closing must hide the window without deleting it: the pointer is used again below, and the
    // second openHelp() has to show the same object, still on the page it was left at.
    first->close();
    const qsizetype requests = m_server.requests().size();

    StandardMenus::openHelp(StandardMenus::Help::web(help()), QStringLiteral("OVタヴレルヘルプ"));
    EXPECT_TRUE(first->isVisible());
    EXPECT_TRUE(shows(first->browser(), QStringLiteral("ふたを閉じる")));
    // Nothing may happen: time for a request that loading the page again would send.
    TestEnv::waitUntil([] { return false; }, 200);
    EXPECT_EQ(m_server.requests().size(), requests);
    // Hidden windows are counted as well, so a second one would be noticed even if it was never
    // shown.
    int windows = 0;
    for (QWidget* w : QApplication::topLevelWidgets())
        windows += qobject_cast<HelpWindow*>(w) ? 1 : 0;
    EXPECT_EQ(windows, 1);
    first->close();
}

TEST_F(HelpWindowTest, FrameIsKeptUnderItsAutosaveName)
{
    // The frame is stored before the window is made, because the window takes it over while being
    // built: position and size are compared before show().
    UserDefaults::setFrame(QString::fromLatin1(HelpWindow::autosaveName), QRect(40, 50, 500, 400));
    const auto w = window(help());
    EXPECT_EQ(w->pos(), QPoint(40, 50));
    EXPECT_EQ(w->size(), QSize(500, 400));
    w->show();
    // The new size is read back at once, without waiting, so the window has to store its frame
    // during the resize.
    w->resize(600, 450);
    EXPECT_EQ(UserDefaults::frame(QString::fromLatin1(HelpWindow::autosaveName))->size(), QSize(600, 450));
}

TEST_F(HelpWindowTest, MissingBundledHelpBeepsAndLogs)
{
    // With older lines gone, a match below can only come from this call. The logged file name is
    // the given name with ".html" added.
    TestEnv::logLines().clear();
    StandardMenus::openHelp(StandardMenus::Help::bundled(QStringLiteral("ない")));
    EXPECT_TRUE(TestEnv::logLines().contains(QStringLiteral("StandardMenus: ない.html が Resources にありません")));
}

TEST_F(HelpWindowTest, RendersThePageLightAndDark)
{
    for (const Appearance appearance : {Appearance::light, Appearance::dark}) {
        // The appearance is set before the window is made, so the page is built in it from the
        // start.
        AppearanceState::shared().setAppearance(appearance);
        const auto w = window(help());
        ASSERT_TRUE(TestEnv::waitUntil([&] { return shows(w->browser(), QStringLiteral("サイト")); }));
        const QImage image = WidgetShots::grab(w.get(), appearance == Appearance::dark ? QStringLiteral("help-dark")
                                                                                       : QStringLiteral("help-light"));
        // The image is measured in device pixels: at a ratio of 2, a window of 760 by 680 gives
        // 1520 by 1360.
        EXPECT_EQ(image.size(), QSize(760, 680) * image.devicePixelRatio());
    }
    // The appearance is shared by the whole process, so the tests that follow get the light one
    // back.
    AppearanceState::shared().setAppearance(Appearance::light);
}

} // namespace
