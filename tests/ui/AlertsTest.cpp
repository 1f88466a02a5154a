/*
 * Checks what the application's alerts say, which buttons they offer and what each answer returns.
 * The fixture installs a presenter that stands in for the message box: it records each
 * AlertContent in m_shown and returns m_answer as the index of the pressed button, so most tests
 * run without opening a window. Some tests call Alerts::messageBox to look at the built box
 * itself, and the last one takes the presenter away and answers real modal boxes from a timer. The
 * presenter and the string table are set for the whole process, so SetUp sets both again before
 * each test.
 */
#include "ui/Alerts.h"
#include "model/Fmt.h"
#include "model/StringTable.h"
#include "services/LockFile.h"
#include "support/TestEnv.h"
#include "ui/ActionButton.h"

#include <QApplication>
#include <QDateTime>
#include <QIcon>
#include <QLabel>
#include <QMessageBox>
#include <QPixmap>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <limits>

namespace {

// Ends the informative text of each confirmStopOther case; the two newlines set it apart as a
// paragraph of its own.
const QString twoInstances = QStringLiteral("\n\n2つ同時に動かすと、片方を停止してもスリープできるようになりません。");

} // namespace

// The alerts are answered by a script: each shown alert is recorded and gets the next answer.
class AlertsTest : public TempHomeTest {
protected:
    void SetUp() override
    {
        // The base class is set up first here and torn down last in TearDown, so its environment
        // surrounds the overrides made in between.
        TempHomeTest::SetUp();
        // With an empty table the alerts keep their built-in wording, which speaks of MacBook and
        // Touch ID. The texts expected below rely on that.
        StringTable::setForTesting(QHash<QString, QString>{});
        // The lambda holds a pointer to this fixture, so it must not stay installed after the
        // test.
        Alerts::setPresenterForTesting([this](const AlertContent& content) {
            m_shown << content;
            return m_answer;
        });
    }
    void TearDown() override
    {
        // An empty function removes the script, and alerts open real message boxes again.
        Alerts::setPresenterForTesting({});
        TempHomeTest::TearDown();
    }
    // The informative text of the only alert shown since the last call.
    QString lastInformative()
    {
        // An EXPECT and not an ASSERT, because ASSERT can only be used in functions that return
        // void. The next line therefore has to handle an empty list itself.
        EXPECT_EQ(m_shown.size(), 1);
        const QString text = m_shown.isEmpty() ? QString() : m_shown.constLast().informative;
        // Clearing lets a loop expect exactly one alert in every pass.
        m_shown.clear();
        return text;
    }

    QList<AlertContent> m_shown;
    // Index of the button that the script presses: the first one unless a test changes it.
    int m_answer = 0;
};

TEST_F(AlertsTest, InfoShowsTheTextsWithOneOk)
{
    Alerts::info(QStringLiteral("始められませんでした"), QStringLiteral("理由"));
    ASSERT_EQ(m_shown.size(), 1);
    // Compares the whole content. The single button is also the Escape answer, index 0, and the
    // final true marks a notice.
    EXPECT_EQ(m_shown[0],
              (AlertContent{
                  QStringLiteral("始められませんでした"), QStringLiteral("理由"), {QStringLiteral("OK")}, 0, true}));
}

// A notice (the about panel) shows the application's icon; questions keep the warning sign.
TEST_F(AlertsTest, NoticesShowTheApplicationsIcon)
{
    QPixmap square(32, 32);
    square.fill(Qt::darkBlue);
    // The window icon belongs to the whole application, so the old one is kept and put back at the
    // end. Only EXPECT checks lie between, and a failed one does not skip the restoring.
    const QIcon before = QApplication::windowIcon();
    QApplication::setWindowIcon(QIcon(square));
    const std::unique_ptr<QMessageBox> notice = Alerts::messageBox(
        {QStringLiteral("OV Tavrel"), QStringLiteral("バージョン 1.0"), {QStringLiteral("OK")}, 0, true});
    EXPECT_NE(notice->icon(), QMessageBox::Warning);
    EXPECT_FALSE(notice->iconPixmap().isNull());
    // The icon is one solid colour, so a single pixel is enough to recognise it.
    EXPECT_EQ(notice->iconPixmap().toImage().pixelColor(8, 8), QColor(Qt::darkBlue));
    // The last field is left out here, which makes this a question and not a notice.
    const std::unique_ptr<QMessageBox> question =
        Alerts::messageBox({QStringLiteral("題"), QString(), {QStringLiteral("はい"), QStringLiteral("いいえ")}, 1});
    EXPECT_EQ(question->icon(), QMessageBox::Warning);
    QApplication::setWindowIcon(before);
}

TEST_F(AlertsTest, StopOtherDescribesTheOtherRun)
{
    // Read once, before the alerts work out the time that is left. The spare 30 seconds in the
    // ends below allow for the time that passes until then.
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    const qint64 later = now + 5400 + 30; // the half minute keeps the whole seconds above 1:30:00
    // still a date, and in milliseconds near the 64-bit limit
    const qint64 farthest = now + 3600 * 2'500'000'000'000 + 30;
    // An end of 0 means no fixed end, shown as 無制限 or as the label if there is one; an end already
    // past reads as 0 seconds left, not as a negative time. The farthest end is about 9.0e15
    // seconds, or 9.0e18 milliseconds, just under the 64-bit limit of about 9.22e18. The end of
    // 9.3e15 seconds would need 9.3e18 milliseconds and no longer fits.
    const struct {
        LockInfo lock;
        QString informative;
    } cases[] = {
        {{4242, 0, QString()}, QStringLiteral("無制限") + twoInstances},
        {{4242, 0, QStringLiteral("「<b>Firefox</b>」を監視")},
         QStringLiteral("「<b>Firefox</b>」を監視") + twoInstances},
        {{4242, now - 100, QString()},
         QStringLiteral("残り 0秒（") + Fmt::clock(QDateTime::fromSecsSinceEpoch(now - 100)) +
             QStringLiteral(" に終わります）") + twoInstances},
        {{4242, later, QString()},
         QStringLiteral("残り 1時間30分（") + Fmt::clock(QDateTime::fromSecsSinceEpoch(later)) +
             QStringLiteral(" に終わります）") + twoInstances},
        {{4242, farthest, QString()},
         QStringLiteral("残り 2500000000000時間（") + Fmt::clock(QDateTime::fromSecsSinceEpoch(farthest)) +
             QStringLiteral(" に終わります）") + twoInstances},
        // an end no date can hold reads as a run without a fixed end
        {{4242, 9'300'000'000'000'000, QString()}, QStringLiteral("無制限") + twoInstances},
        {{4242, std::numeric_limits<qint64>::max(), QStringLiteral("ラベル")}, QStringLiteral("ラベル") + twoInstances},
    };
    for (const auto& c : cases) {
        // m_answer is still 0, the button that does nothing, so the other run is not to be
        // stopped.
        EXPECT_FALSE(Alerts::confirmStopOther(c.lock));
        ASSERT_EQ(m_shown.size(), 1);
        EXPECT_EQ(m_shown[0].message, QStringLiteral("すでにOVタヴレルが動いています"));
        EXPECT_EQ(m_shown[0].buttons,
                  (QStringList{QStringLiteral("何もしない"), QStringLiteral("そちらを停止して、新しく始める")}));
        // Escape has to mean the same as the first button, which leaves the other run alone.
        EXPECT_EQ(m_shown[0].escapeIndex, 0);
        // Stays the last check of the pass, since lastInformative empties m_shown.
        EXPECT_EQ(lastInformative(), c.informative) << c.lock.endEpoch;
    }
    // Index 1 is the button that stops the other run and starts a new one.
    m_answer = 1;
    EXPECT_TRUE(Alerts::confirmStopOther({4242, 0, QString()}));
}

// The text is the reason, a newline and the question, then a blank line and the detail. Without a
// reason the fallback sentence takes its place; an empty detail adds nothing, not even the blank
// line.
TEST_F(AlertsTest, ContinueWithoutLidPutsReasonQuestionAndDetailTogether)
{
    const QString question = QStringLiteral("MacBook を閉じるとスリープする状態のまま続けますか？");
    const QString fallback = QStringLiteral("パスワードが違う・管理者でない、などが考えられます。\n") + question;
    const struct {
        QString detail;
        std::optional<QString> reason;
        QString informative;
    } cases[] = {
        {QString(), std::nullopt, fallback},
        {QStringLiteral("sudo: 3 incorrect password attempts"), std::nullopt,
         fallback + QStringLiteral("\n\nsudo: 3 incorrect password attempts")},
        {QString(), QStringLiteral("バッテリーが 10% 以下です"),
         QStringLiteral("バッテリーが 10% 以下です\n") + question},
        {QStringLiteral("詳細"), QStringLiteral("理由"),
         QStringLiteral("理由\n") + question + QStringLiteral("\n\n詳細")},
    };
    for (const auto& c : cases) {
        EXPECT_FALSE(Alerts::askContinueWithoutLid(c.detail, c.reason));
        ASSERT_EQ(m_shown.size(), 1);
        EXPECT_EQ(m_shown[0].message, QStringLiteral("閉じたときの設定を変えられませんでした"));
        EXPECT_EQ(m_shown[0].buttons, (QStringList{QStringLiteral("キャンセル"), QStringLiteral("このまま続ける")}));
        EXPECT_EQ(lastInformative(), c.informative);
    }
    // Only the second button means going on, so the same call now returns true.
    m_answer = 1;
    EXPECT_TRUE(Alerts::askContinueWithoutLid(QString(), std::nullopt));
}

TEST_F(AlertsTest, ClearHistoryAndNewTopicGoAheadOnlyOnTheirSecondButton)
{
    for (const int answer : {0, 1}) {
        m_answer = answer;
        EXPECT_EQ(Alerts::confirmClearHistory(12), answer == 1);
        EXPECT_EQ(Alerts::confirmNewTopic(), answer == 1);
    }
    // Nothing was cleared between the two passes, so the alerts alternate: 0 and 2 are about the
    // history, 1 and 3 about the new topic.
    ASSERT_EQ(m_shown.size(), 4);
    // The count passed in, 12, appears in the question, and Escape cancels.
    EXPECT_EQ(m_shown[0], (AlertContent{QStringLiteral("履歴を 12件すべて削除しますか？"),
                                        QStringLiteral("この操作は取り消せません。プリセットは消えません。"),
                                        {QStringLiteral("キャンセル"), QStringLiteral("削除")},
                                        0}));
    EXPECT_EQ(m_shown[1].message, QStringLiteral("送り先を作り直しますか？"));
    EXPECT_EQ(m_shown[1].buttons, (QStringList{QStringLiteral("キャンセル"), QStringLiteral("作り直す")}));
}

TEST_F(AlertsTest, RestoreLeftoverWordsItsButtonByTheFingerprintSwitch)
{
    const struct {
        bool fingerprint;
        QString first;
    } cases[] = {
        {true, QStringLiteral("元に戻す（Touch ID で確認）")},
        {false, QStringLiteral("元に戻す（パスワードが必要です）")},
    };
    for (const auto& c : cases) {
        // Here the first button is the one that acts, unlike in the other questions, so the answer
        // 0 gives true.
        EXPECT_TRUE(Alerts::askRestoreLeftover(c.fingerprint));
        ASSERT_EQ(m_shown.size(), 1);
        EXPECT_EQ(m_shown[0].message, QStringLiteral("「MacBook を閉じてもスリープさせない」設定が残っています"));
        EXPECT_EQ(m_shown[0].buttons, (QStringList{c.first, QStringLiteral("そのままにする")}));
        EXPECT_EQ(m_shown[0].escapeIndex, 1) << "Escape keeps the setting";
        m_shown.clear();
    }
    m_answer = 1;
    EXPECT_FALSE(Alerts::askRestoreLeftover(false));
}

TEST_F(AlertsTest, TheStringTableGivesLinuxWordsForTheLaptopAndTheFingerprint)
{
    // No table at all differs from the empty one of SetUp: the lookup then uses the table that
    // comes with the application.
    StringTable::setForTesting(std::nullopt); // the application folder's own table
    Alerts::askContinueWithoutLid(QString(), std::nullopt);
    Alerts::askRestoreLeftover(false);
    // Both states of the switch are asked for, because only the true one has a button that can
    // name Touch ID.
    Alerts::askRestoreLeftover(true);
    ASSERT_EQ(m_shown.size(), 3);
    for (const AlertContent& shown : m_shown) {
        // All texts of an alert are joined, so a word that should have been replaced is found
        // wherever it stands.
        const QString all = shown.message + shown.informative + shown.buttons.join(QLatin1Char('|'));
        EXPECT_FALSE(all.contains(QStringLiteral("MacBook"))) << all.toStdString();
        EXPECT_FALSE(all.contains(QStringLiteral("Touch ID"))) << all.toStdString();
    }
}

TEST_F(AlertsTest, TheMessageBoxShowsOtherProgramsTextsAsPlainText)
{
    // The label of another run can contain markup. It has to appear letter by letter and must not
    // turn into formatting or a link.
    const AlertContent content{QStringLiteral("<b>題</b>"),
                               QStringLiteral("<i>ラベル</i> & <a href=x>x</a>"),
                               {QStringLiteral("元に戻す"), QStringLiteral("そのままにする")},
                               1};
    const std::unique_ptr<QMessageBox> box = Alerts::messageBox(content);
    EXPECT_EQ(box->icon(), QMessageBox::Warning);
    EXPECT_EQ(box->textFormat(), Qt::PlainText);
    // Qt gives its informative label this object name. The label is checked by itself because the
    // format of the box does not prove the format of this second label.
    const auto* informative = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_informativelabel"));
    ASSERT_NE(informative, nullptr);
    EXPECT_EQ(informative->textFormat(), Qt::PlainText);
    EXPECT_EQ(informative->text(), content.informative);
}

// The buttons are the application's own, the first the default in the primary look; no stock
// button or icon is added.
TEST_F(AlertsTest, TheMessageBoxHasTheApplicationsButtons)
{
    const std::unique_ptr<QMessageBox> box = Alerts::messageBox(
        {QStringLiteral("題"), QString(), {QStringLiteral("元に戻す"), QStringLiteral("そのままにする")}, 1});
    // The box is really shown, since isVisible is true for a button only once its window is.
    box->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(box.get()));
    // ActionButton is not a QPushButton, so an empty list means that QMessageBox has added no
    // button of its own.
    EXPECT_TRUE(box->findChildren<QPushButton*>().isEmpty());
    ASSERT_EQ(box->buttons().size(), 2);
    QList<ActionButton*> buttons;
    for (QAbstractButton* b : box->buttons()) {
        auto* button = qobject_cast<ActionButton*>(b);
        ASSERT_NE(button, nullptr) << b->text().toStdString();
        EXPECT_TRUE(button->icon().isNull());
        EXPECT_TRUE(button->isVisible());
        buttons << button;
    }
    // Finds a button by its text, so the checks do not depend on the order in which the box lists
    // its buttons.
    const auto named = [&buttons](const QString& text) {
        const auto it = std::find_if(buttons.cbegin(), buttons.cend(), [&](auto* b) { return b->text() == text; });
        return it == buttons.cend() ? nullptr : *it;
    };
    ASSERT_NE(named(QStringLiteral("元に戻す")), nullptr);
    EXPECT_EQ(named(QStringLiteral("元に戻す"))->kind(), ActionKind::primary);
    EXPECT_EQ(box->escapeButton(), named(QStringLiteral("そのままにする")));
    EXPECT_EQ(named(QStringLiteral("そのままにする"))->kind(), ActionKind::sub);
}

TEST_F(AlertsTest, TheRealMessageBoxReportsTheButtonThatWasClicked)
{
    // Without the script each question opens a modal box and returns only after it was answered.
    Alerts::setPresenterForTesting({});
    // Answers the next shown box once it is the active window.
    const auto answerWhenShown = [](std::function<void(QMessageBox*)> answer) {
        auto* timer = new QTimer;
        QObject::connect(timer, &QTimer::timeout, timer, [timer, answer] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            // Tries again at the next tick, 10 ms later, until the box exists and is active; key
            // presses are meant for an active window.
            if (!box || !box->isActiveWindow())
                return;
            // Ends the timer so that it cannot answer the next box too. The deletion is deferred
            // because this lambda, with the answer it holds, belongs to the timer and is still
            // running.
            timer->deleteLater();
            answer(box);
        });
        timer->start(10);
    };
    const auto click = [](const QString& title) {
        return [title](QMessageBox* box) {
            for (QAbstractButton* button : box->buttons()) {
                if (button->text() == title)
                    button->click();
            }
        };
    };
    const auto key = [](Qt::Key k) { return [k](QMessageBox* box) { QTest::keyClick(box, k); }; };
    // Armed before the question is asked, since the call below blocks; the timer fires inside the
    // event loop of the box.
    answerWhenShown(click(QStringLiteral("削除")));
    EXPECT_TRUE(Alerts::confirmClearHistory(3));
    answerWhenShown(click(QStringLiteral("キャンセル")));
    EXPECT_FALSE(Alerts::confirmClearHistory(3));
    // Return chooses the first button, Escape the one that declines.
    answerWhenShown(key(Qt::Key_Return));
    EXPECT_TRUE(Alerts::askRestoreLeftover(false));
    answerWhenShown(key(Qt::Key_Escape));
    EXPECT_FALSE(Alerts::askRestoreLeftover(false));
}
