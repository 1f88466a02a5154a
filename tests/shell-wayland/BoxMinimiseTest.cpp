// A box or sheet on weston that is minimised anyway (the title bar offers no such button, but Qt
// or a compositor's key may ask) comes back at once and stays on screen.
#include "WaylandWindowTest.h"

#include "ui/Alerts.h"
#include "ui/DrawnFrame.h"
#include "ui/ModalStaysShown.h"
#include "ui/SheetDialog.h"

#include <QDialog>
#include <QLabel>
#include <QMessageBox>

class WaylandBoxMinimiseTest : public WaylandWindowTest {
protected:
    void SetUp() override
    {
        TAVREL_REQUIRE_FAKE_DESKTOP();
        WaylandWindowTest::SetUp();
        DrawnFrame::watchApplication();
        ModalStaysShown::watchApplication();
    }
    static void expectComesBack(QWidget& box)
    {
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&box));
        ASSERT_TRUE(paintsTwice(box));
        box.showMinimized();
        ASSERT_TRUE(TestEnv::waitUntil([&] { return !box.isMinimized() && box.windowHandle()->isExposed(); }));
        QTest::qWait(200);
        EXPECT_FALSE(box.isMinimized());
        EXPECT_TRUE(box.isVisible());
        WaylandFrames::settle();
    }
};

TEST_F(WaylandBoxMinimiseTest, AMinimisedBoxOrSheetComesBack)
{
    MainWindow& owner = showWindow();
    ASSERT_TRUE(paintsTwice(owner));
    {
        const std::unique_ptr<QMessageBox> box = Alerts::messageBox(
            {QStringLiteral("削除しますか？"), QStringLiteral("取り消せません。"), {QStringLiteral("削除")}, 0, false});
        box->setWindowModality(Qt::ApplicationModal);
        box->show();
        ASSERT_NO_FATAL_FAILURE(expectComesBack(*box));
        box->hide();
    }
    auto* sheet = new QDialog(&owner);
    SheetDialog::setUp(*sheet, new QLabel(QStringLiteral("シート")));
    sheet->show();
    ASSERT_NO_FATAL_FAILURE(expectComesBack(*sheet));
    sheet->close();
}
