// Every box the application shows, shown as the user sees it: each button holds its whole label at
// the application's font, and the box is as wide as its buttons need.
#include "model/StringTable.h"
#include "services/LockFile.h"
#include "support/TestEnv.h"
#include "ui/ActionButton.h"
#include "ui/Alerts.h"
#include "ui/UIType.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFontMetricsF>
#include <QMessageBox>
#include <QTimer>
#include <QUrl>
#include <QWindow>

#include <cmath>
#include <functional>
#include <memory>

namespace {

// One button of a shown box: its label, the width its label needs and where it lies in the box.
struct ShownButton {
    QString label;
    int needed = 0;
    QRect geometry; // in the box
    bool visible = false;
    QStringList families;
};

struct ShownAlert {
    bool shown = false;
    QRect boxRect;
    QList<ShownButton> buttons;
};

// The label at the application's font, in the size and weight the button paints it, and the
// button's padding on both sides.
int neededWidth(const ActionButton& button)
{
    QFont font = QApplication::font();
    font.setPixelSize(button.font().pixelSize());
    font.setWeight(button.font().weight());
    const qreal label = QFontMetricsF(font).horizontalAdvance(button.text());
    return int(std::ceil(label)) + 2 * ActionLook::of(button.kind()).horizontalPadding;
}

ShownAlert measure(const QMessageBox& box)
{
    ShownAlert seen{true, box.rect(), {}};
    for (QAbstractButton* b : box.buttons()) {
        const auto* button = qobject_cast<const ActionButton*>(b);
        if (!button)
            continue;
        seen.buttons << ShownButton{button->text(), neededWidth(*button),
                                    QRect(button->mapTo(&box, QPoint(0, 0)), button->size()), button->isVisible(),
                                    button->font().families()};
    }
    return seen;
}

// Runs `open`, which shows a box modally, measures the box once it is on screen and laid out, and
// dismisses it; a box that never comes on screen is dismissed unmeasured.
ShownAlert measureShown(const std::function<void()>& open)
{
    ShownAlert seen;
    QElapsedTimer waited;
    waited.start();
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &poll, [&seen, &waited] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box)
            return;
        const bool onScreen = box->isVisible() && box->windowHandle() && box->windowHandle()->isExposed();
        if (!onScreen && waited.elapsed() < 10000)
            return;
        if (onScreen) {
            QApplication::sendPostedEvents(box, QEvent::LayoutRequest);
            seen = measure(*box);
        }
        box->done(0);
    });
    poll.start(10);
    open();
    return seen;
}

// The about panel's box, as the menus make it.
void showAbout()
{
    AlertContent content{
        QStringLiteral("OV Tavrel"), QStringLiteral("バージョン 1.0"), {QStringLiteral("OK")}, 0, true};
    content.title = QStringLiteral("OV Tavrelについて");
    Alerts::messageBox(content)->exec();
}

class AlertButtonsTest : public TempHomeTest {
protected:
    void SetUp() override
    {
        TempHomeTest::SetUp();
        Alerts::setPresenterForTesting({});
        m_font = QApplication::font();
        // The application's font, as the program sets it at its start.
        QApplication::setFont(UIType::desktop());
    }
    void TearDown() override
    {
        QApplication::setFont(m_font);
        StringTable::setForTesting(QHash<QString, QString>{});
        TempHomeTest::TearDown();
    }

    QFont m_font;
};

} // namespace

TEST_F(AlertButtonsTest, EveryBoxShowsEveryButtonsWholeLabel)
{
    const struct {
        const char* name;
        std::function<void()> open;
    } boxes[] = {
        {"stop other",
         [] {
             Alerts::confirmStopOther({4242, 0, QString()});
         }},
        {"stop other, labelled",
         [] {
             Alerts::confirmStopOther({4242, 0, QStringLiteral("「Firefox」を監視")});
         }},
        {"continue without lid", [] { Alerts::askContinueWithoutLid(QString(), std::nullopt); }},
        {"clear history", [] { Alerts::confirmClearHistory(12); }},
        {"new topic", [] { Alerts::confirmNewTopic(); }},
        {"restore, fingerprint", [] { Alerts::askRestoreLeftover(true); }},
        {"restore, password", [] { Alerts::askRestoreLeftover(false); }},
        {"address not opened", [] { Alerts::addressNotOpened(QUrl(QStringLiteral("https://example.org/tavrel"))); }},
        {"notification settings not opened", [] { Alerts::notificationSettingsNotOpened(); }},
        {"folder not opened", [] { Alerts::folderNotOpened(QStringLiteral("/home/user/.config/autostart")); }},
        {"info", [] { Alerts::info(QStringLiteral("始められませんでした"), QStringLiteral("理由")); }},
        {"update completed",
         [] { Alerts::info(QStringLiteral("アップデートが完了しました"), QStringLiteral("バージョン 2.0")); }},
        {"about", showAbout},
    };
    // The texts as written, and the application folder's own table, whose words the user reads.
    const std::optional<QHash<QString, QString>> tables[] = {QHash<QString, QString>{}, std::nullopt};
    QStringList labels;
    for (const auto& table : tables) {
        StringTable::setForTesting(table);
        for (const auto& b : boxes) {
            SCOPED_TRACE(b.name);
            const ShownAlert seen = measureShown(b.open);
            ASSERT_TRUE(seen.shown);
            ASSERT_FALSE(seen.buttons.isEmpty());
            for (const ShownButton& button : seen.buttons) {
                SCOPED_TRACE(button.label.toStdString());
                labels << button.label;
                EXPECT_EQ(button.families, QApplication::font().families());
                EXPECT_TRUE(button.visible);
                EXPECT_GE(button.geometry.width(), button.needed);
                EXPECT_TRUE(seen.boxRect.contains(button.geometry)) << "the box is as wide as its buttons";
            }
        }
    }
    // The long labels are among those measured.
    for (const char* label :
         {"そちらを停止して、新しく始める", "元に戻す（パスワードが必要です）", "元に戻す（Touch ID で確認）"})
        EXPECT_TRUE(labels.contains(QString::fromUtf8(label))) << label;
}
