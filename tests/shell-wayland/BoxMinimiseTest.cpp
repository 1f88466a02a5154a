// A box or sheet on weston that is minimised anyway (the title bar offers no such button, but Qt
// or a compositor's key may ask) comes back at once: the compositor shows it again.
#include "WaylandWindowTest.h"

#include "ui/DrawnFrame.h"
#include "ui/ModalStaysShown.h"

#include <QDialog>
#include <QDir>
#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>

namespace {

// A box of a colour nothing else on the output has.
class MagentaBox : public QDialog {
public:
    explicit MagentaBox(QWidget* owner) : QDialog(owner) { setFixedSize(300, 200); }

protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), Qt::magenta); }
};

// Whether weston's output, as weston-screenshooter saves it, shows the box.
bool boxOnOutput()
{
    QTemporaryDir folder;
    QProcess shooter;
    shooter.setWorkingDirectory(folder.path());
    shooter.start(QStringLiteral("weston-screenshooter"), {});
    if (!shooter.waitForFinished(30000) || shooter.exitCode() != 0)
        return false;
    const QStringList files = QDir(folder.path()).entryList({QStringLiteral("*.png")}, QDir::Files);
    if (files.isEmpty())
        return false;
    const QImage image(folder.filePath(files.constFirst()));
    int seen = 0;
    for (int y = 0; y < image.height(); y += 4) {
        for (int x = 0; x < image.width(); x += 4)
            seen += image.pixelColor(x, y) == QColor(Qt::magenta) ? 1 : 0;
    }
    return seen > 100;
}

} // namespace

class WaylandBoxMinimiseTest : public WaylandWindowTest, public ::testing::WithParamInterface<Qt::WindowModality> {
protected:
    void SetUp() override
    {
        TAVREL_REQUIRE_FAKE_DESKTOP();
        WaylandWindowTest::SetUp();
        DrawnFrame::watchApplication();
        ModalStaysShown::watchApplication();
    }
};

TEST_P(WaylandBoxMinimiseTest, AMinimisedBoxComesBackOnTheOutput)
{
    MainWindow& owner = showWindow();
    ASSERT_TRUE(paintsTwice(owner));
    auto* box = new MagentaBox(&owner);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(GetParam());
    box->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(box));
    ASSERT_TRUE(TestEnv::waitUntil(boxOnOutput, 30000));
    box->showMinimized();
    QTest::qWait(500);
    EXPECT_TRUE(TestEnv::waitUntil(boxOnOutput, 5000)) << "the compositor keeps the box hidden";
    EXPECT_FALSE(box->isMinimized());
    box->close();
}

INSTANTIATE_TEST_SUITE_P(Modality, WaylandBoxMinimiseTest, ::testing::Values(Qt::ApplicationModal, Qt::WindowModal),
                         [](const ::testing::TestParamInfo<Qt::WindowModality>& param) {
                             return std::string(param.param == Qt::ApplicationModal ? "box" : "sheet");
                         });
