// A box is transient for the window the user opened it from, so that the desktop keeps it above
// that window, which it blocks; a sheet is transient for its window.
#include "ui/OwnerWindow.h"

#include "model/StringTable.h"
#include "services/LockFile.h"
#include "support/ShownBox.h"
#include "support/TestEnv.h"
#include "ui/Alerts.h"
#include "ui/SheetDialog.h"

#include <QDialog>
#include <QLabel>
#include <QTest>
#include <QUrl>

#include <memory>

namespace {

class OwnerWindowTest : public TempHomeTest {
protected:
    void SetUp() override
    {
        TempHomeTest::SetUp();
        StringTable::setForTesting(QHash<QString, QString>{});
        Alerts::setPresenterForTesting({});
        OwnerWindow::watchApplication();
    }

    // A window on screen, titled `title`.
    static std::unique_ptr<QWidget> window(const QString& title)
    {
        auto window = std::make_unique<QWidget>();
        window->setWindowTitle(title);
        window->resize(320, 200);
        window->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        return window;
    }

    static void activate(QWidget& window)
    {
        window.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
    }

    static QWindow* ownerOfNextBox()
    {
        const ShownBox seen = dismissShownBox([] { Alerts::info(QStringLiteral("題"), QStringLiteral("本文")); });
        EXPECT_TRUE(seen.shown);
        return seen.transientParent;
    }
};

} // namespace

TEST_F(OwnerWindowTest, EveryBoxIsTransientForTheWindowItWasOpenedFrom)
{
    const struct {
        const char* name;
        std::function<void()> open;
    } boxes[] = {
        {"info", [] { Alerts::info(QStringLiteral("始められませんでした"), QStringLiteral("理由")); }},
        {"stop other",
         [] {
             Alerts::confirmStopOther(LockInfo{4242, 0, QString()});
         }},
        {"without lid", [] { Alerts::askContinueWithoutLid(QString(), std::nullopt); }},
        {"clear history", [] { Alerts::confirmClearHistory(3); }},
        {"new topic", [] { Alerts::confirmNewTopic(); }},
        {"left-over", [] { Alerts::askRestoreLeftover(false); }},
        {"address", [] { Alerts::addressNotOpened(QUrl(QStringLiteral("https://example.invalid/contact/"))); }},
        {"settings", [] { Alerts::notificationSettingsNotOpened(); }},
        {"folder", [] { Alerts::folderNotOpened(QStringLiteral("/home/user/.config/autostart")); }},
        {"built box",
         [] {
             Alerts::messageBox({QStringLiteral("OVタヴレル"), QString(), {QStringLiteral("OK")}})->exec();
         }},
    };
    const std::unique_ptr<QWidget> owner = window(QStringLiteral("持ち主"));
    activate(*owner);
    for (const auto& box : boxes) {
        SCOPED_TRACE(box.name);
        const ShownBox seen = dismissShownBox(box.open);
        ASSERT_TRUE(seen.shown);
        EXPECT_EQ(seen.transientParent, owner->windowHandle());
    }
}

// A click on a window's menu opens the menu before Qt takes that window as the active one: the
// box that the menu's item opens belongs to the menu's window, not to the one active before.
TEST_F(OwnerWindowTest, TheWindowWhoseMenuWasClickedOwnsTheBox)
{
    const std::unique_ptr<QWidget> clicked = window(QStringLiteral("メニューの窓"));
    const std::unique_ptr<QWidget> active = window(QStringLiteral("設定"));
    activate(*active);
    auto* menu = new QLabel(QStringLiteral("ヘルプ"), clicked.get(), Qt::Popup);
    menu->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(menu));
    QTest::mouseClick(menu, Qt::LeftButton);
    menu->close();
    ASSERT_EQ(QApplication::activeWindow(), active.get());
    EXPECT_EQ(ownerOfNextBox(), clicked->windowHandle());
}

// Another program has the focus (the administrator's prompt) when the answer comes: the box
// belongs to the window the user last worked in that is still shown and not minimised.
TEST_F(OwnerWindowTest, WithAnotherProgramActiveTheLastWindowWorkedInOwnsTheBox)
{
    const std::unique_ptr<QWidget> first = window(QStringLiteral("一つ目"));
    const std::unique_ptr<QWidget> second = window(QStringLiteral("二つ目"));
    activate(*first);
    activate(*second);
    QApplication::setActiveWindow(nullptr);
    EXPECT_EQ(ownerOfNextBox(), second->windowHandle());
    second->hide();
    EXPECT_EQ(ownerOfNextBox(), first->windowHandle());
    first->showMinimized();
    ASSERT_TRUE(TestEnv::waitUntil([&] { return first->isMinimized(); }));
    EXPECT_EQ(ownerOfNextBox(), nullptr) << "no window shown that it could stay above";
}

TEST_F(OwnerWindowTest, ASheetIsTransientForItsWindow)
{
    const std::unique_ptr<QWidget> owner = window(QStringLiteral("設定"));
    auto* content = new QWidget;
    auto* sheet = new QDialog(owner.get());
    SheetDialog::setUp(*sheet, content);
    content->setFixedSize(200, 100);
    sheet->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(sheet));
    EXPECT_EQ(sheet->windowHandle()->transientParent(), owner->windowHandle());
    EXPECT_EQ(sheet->windowModality(), Qt::WindowModal);
}
