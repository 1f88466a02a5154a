#include "MenusTest.h"

#include "menus/HelpBrowser.h"
#include "support/ShownBox.h"
#include "ui/OwnerWindow.h"

#include <QLabel>
#include <QMenuBar>
#include <QMessageBox>
#include <QTest>

#include <functional>

namespace {

using Navigation = StandardMenus::HelpLinkPolicy::Navigation;

// Where no program opens an address, every road to the browser tells the user and gives the
// address to copy.
class BrowserFailureTest : public MenusTest {
public:
    void website()
    {
        // The menu lives until the end of this method, which is enough because trigger() runs the
        // action before it returns.
        const std::unique_ptr<QMenu> help(StandardMenus::helpMenuItem(full()));
        item(*help, QStringLiteral("OVタヴレルのウェブサイト"))->trigger();
    }
    void report()
    {
        const std::unique_ptr<QMenu> help(StandardMenus::helpMenuItem(full()));
        item(*help, QStringLiteral("不具合を報告"))->trigger();
    }
    void helpLink()
    {
        HelpBrowser browser(QUrl(QStringLiteral("https://example.invalid/help/?app=1")));
        // The link leads to another host than the help page, and following it counts as a click,
        // so it goes to the outside browser.
        browser.navigate(QUrl(QStringLiteral("https://other.invalid/page?app=1")), Navigation::linkClicked);
    }
};

} // namespace

TEST_F(BrowserFailureTest, EachRoadShowsTheAddressItCouldNotOpen)
{
    const struct {
        const char* name;
        void (BrowserFailureTest::*open)();
    } roads[] = {
        {"website", &BrowserFailureTest::website},
        {"bug report", &BrowserFailureTest::report},
        {"help link", &BrowserFailureTest::helpLink},
    };
    for (const bool fails : {false, true}) {
        for (const auto& road : roads) {
            SCOPED_TRACE(road.name);
            m_openFails = fails;
            // The fixture's lists outlast a pass of the loop; without clearing them the counts of
            // 1 below would fail from the second road on.
            m_opened.clear();
            m_alerts.clear();
            (this->*road.open)();
            // The address is collected even if opening fails, which gives the alert's text
            // something to be compared with.
            ASSERT_EQ(m_opened.size(), 1);
            if (!fails) {
                EXPECT_TRUE(m_alerts.isEmpty());
                continue;
            }
            ASSERT_EQ(m_alerts.size(), 1);
            const AlertContent& shown = m_alerts.first();
            EXPECT_EQ(shown.message, QStringLiteral("ブラウザで開けませんでした"));
            EXPECT_TRUE(shown.informative.contains(m_opened.first().toDisplayString()))
                << shown.informative.toStdString();
            EXPECT_TRUE(shown.selectable);
            EXPECT_EQ(shown.buttons, QStringList{QStringLiteral("OK")});
        }
    }
}

// The box the user sees: the address in a text that the mouse and the keyboard can select.
TEST_F(BrowserFailureTest, TheAddressCanBeSelectedAndCopied)
{
    m_openFails = true;
    website();
    ASSERT_EQ(m_alerts.size(), 1);
    const std::unique_ptr<QMessageBox> box = Alerts::messageBox(m_alerts.first());
    box->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(box.get()));
    // Qt gives the label of the informative text this object name.
    const auto* informative = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_informativelabel"));
    ASSERT_NE(informative, nullptr);
    EXPECT_TRUE(informative->isVisible());
    EXPECT_TRUE(informative->text().contains(QStringLiteral("https://example.invalid/apps/tavrel/")));
    EXPECT_TRUE(informative->textInteractionFlags().testFlag(Qt::TextSelectableByMouse));
    EXPECT_TRUE(informative->textInteractionFlags().testFlag(Qt::TextSelectableByKeyboard));
}

// The box stays above the window whose help menu the report was chosen from, also when another
// window was active before the click on that menu.
TEST_F(BrowserFailureTest, TheBoxIsTransientForTheWindowWhoseMenuWasUsed)
{
    OwnerWindow::watchApplication();
    // With no presenter set, the alert opens as a real box instead of landing in m_alerts.
    Alerts::setPresenterForTesting({});
    m_openFails = true;
    QWidget window;
    auto* bar = new QMenuBar(&window);
    QMenu* help = StandardMenus::helpMenuItem(full(), {}, bar);
    bar->addMenu(help);
    window.resize(400, 300);
    window.show();
    // Takes the activation away from the first window, so a window remembered before the click
    // would be the wrong parent.
    QWidget other;
    other.show();
    other.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(help->menuAction()).center());
    ASSERT_TRUE(QTest::qWaitForWindowExposed(help));
    QAction* report = item(*help, QStringLiteral("不具合を報告"));
    // The click may not return while the box is open, so it is passed in to be run while the box
    // is awaited and dismissed.
    const ShownBox seen = dismissShownBox(
        [help, report] { QTest::mouseClick(help, Qt::LeftButton, {}, help->actionGeometry(report).center()); });
    ASSERT_TRUE(seen.shown);
    EXPECT_EQ(seen.transientParent, window.windowHandle());
}
