#include "engine/DimOverlay.h"
#include "fake-desktop/FakeDesktop.h"

#include "support/TestEnv.h"
#include "support/WaylandFrames.h"

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QRasterWindow>
#include <QScreen>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <optional>

namespace {

// What the user was looking at: a white window across the screen.
class WhiteWindow : public QRasterWindow {
public:
    int paints = 0;

protected:
    void paintEvent(QPaintEvent* /*event*/) override
    {
        QPainter(this).fillRect(QRect(QPoint(0, 0), size()), Qt::white);
        ++paints;
    }
};

// The compositor's whole output, as weston-screenshooter saves it.
std::optional<QImage> screenshot()
{
    QTemporaryDir folder;
    QProcess shooter;
    shooter.setWorkingDirectory(folder.path());
    shooter.start(QStringLiteral("weston-screenshooter"), {});
    if (!shooter.waitForFinished(30000) || shooter.exitCode() != 0)
        return std::nullopt;
    const QStringList files = QDir(folder.path()).entryList({QStringLiteral("*.png")}, QDir::Files);
    if (files.isEmpty())
        return std::nullopt;
    return QImage(folder.filePath(files.constFirst()));
}

// The grey level in the middle of the output; -1 without a screenshot.
int middleGrey()
{
    const std::optional<QImage> image = screenshot();
    if (!image || image->isNull())
        return -1;
    return qGray(image->pixel(image->width() / 2, image->height() / 2));
}

} // namespace

TEST(DimOverlayTest, OnWaylandTheContentStaysVisibleUnderTheCover)
{
    TAVREL_REQUIRE_FAKE_DESKTOP();
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("wayland"));
    QScreen& screen = *QGuiApplication::primaryScreen();
    WhiteWindow content;
    content.resize(screen.size());
    content.show();
    ASSERT_TRUE(TestEnv::waitUntil([&] { return content.paints > 0 && middleGrey() == 255; }, 30000));
    QWindow* focusBefore = QGuiApplication::focusWindow();

    DimOverlay overlay(screen, 0.7);
    EXPECT_TRUE(overlay.paintsTranslucent());
    // White under black at 70 %: 30 % of white is left, not black (an opacity that the platform
    // ignores) nor white (no cover).
    int grey = -1;
    ASSERT_TRUE(TestEnv::waitUntil(
        [&] {
            grey = middleGrey();
            return grey >= 0 && grey < 255;
        },
        30000));
    EXPECT_NEAR(grey, 77, 3);
    // The headless compositor has no seat: this shows only that the cover asks for no focus.
    EXPECT_EQ(QGuiApplication::focusWindow(), focusBefore);
    EXPECT_NE(QGuiApplication::focusWindow(), &overlay);

    overlay.hide();
    EXPECT_TRUE(TestEnv::waitUntil([&] { return middleGrey() == 255; }, 30000));
    WaylandFrames::settle();
}
