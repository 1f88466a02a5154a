/*
 * Drives the password sheet that confirms switching fingerprint authentication for sudo on or off.
 * open() builds a model around a fake fingerprint service, asks it for the switch and puts the
 * sheet on screen, so it has to run before type() or model() is used. Key and mouse events then go
 * into the sheet, and the outcome is read from its widgets, from the model and from the calls the
 * fake has recorded. A confirmed change waits at a semaphore in the fake, which lets a test look
 * at the sheet halfway before it lets the result through.
 */
#include "ViewTest.h"

#include "model/L.h"
#include "ui/ActionButton.h"
#include "ui/SubmitField.h"
#include "ui/TextLabel.h"
#include "views/CautionLine.h"
#include "views/TouchIDSheet.h"

#include <QSemaphore>
#include <QTest>

namespace {

// A fingerprint change that runs only as far as the test lets it.
class GatedTouchID : public FakeTouchIDControl {
public:
    // Each call takes one permit and blocks its thread until there is one. It must therefore run
    // off the test's thread: that thread is the one that releases the gate.
    AdminResult apply(bool enable, const QString& password) override
    {
        gate.acquire();
        return FakeTouchIDControl::apply(enable, password);
    }

    // Starts without permits, so a change stays in progress until the test releases one.
    QSemaphore gate;
};

class TouchIDSheetTest : public ViewTest {
protected:
    // The sheet goes first because it was built on a reference to the model. The model goes once
    // the pool is idle, so that no change is still running when it is destroyed.
    void TearDown() override
    {
        m_sheet.reset();
        // A test that stopped at a failed ASSERT may have left apply() blocked, and waitForDone()
        // would then wait forever. Ten permits are more than a test here uses; spare ones do no
        // harm, as each test has its own fixture.
        m_touchID.gate.release(10);
        QThreadPool::globalInstance()->waitForDone();
        m_model.reset();
        ViewTest::TearDown();
    }

    AppModel& model() { return *m_model; }

    // The controller asked to switch to `enable`, and the sheet for it on screen and active.
    TouchIDSheet& open(bool enable, const QString& shot)
    {
        // The fake starts in the opposite state, so the request is a real change: open(true)
        // begins with the fingerprint off.
        m_touchID.enabled = !enable;
        AppModel::Services s = services();
        s.touchID = &m_touchID;
        m_model = std::make_unique<AppModel>(std::move(s));
        AppModel& m = *m_model;
        m.refreshTouchIDSudo();
        m.setTouchIDSudo(enable);
        EXPECT_EQ(m.touchIDTarget(), enable);
        m_sheet = std::make_unique<TouchIDSheet>(m, enable);
        WidgetShots::grab(m_sheet.get(), shot);
        m_sheet->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(m_sheet.get()));
        // The focus may arrive after the window has become active, hence a second wait.
        EXPECT_TRUE(TestEnv::waitUntil([&] { return m_sheet->passwordField()->hasFocus(); }));
        return *m_sheet;
    }
    void type(const QString& text) { QTest::keyClicks(m_sheet->passwordField(), text); }

    // Declared before the model, which is given its address, so it is also destroyed after it.
    GatedTouchID m_touchID; // hides the harness's own
    std::unique_ptr<AppModel> m_model;
    std::unique_ptr<TouchIDSheet> m_sheet;
};

// isVisible() also needs every parent to be visible, so the answer means something only while the
// sheet itself is on screen.
bool shown(const QWidget* widget)
{
    return widget->isVisible();
}

} // namespace

TEST_F(TouchIDSheetTest, WordingFollowsTheDirectionAndTellsTheTruthHere)
{
    struct Case {
        bool enable;
        const char* title;
        const char* confirm;
    };
    const Case cases[] = {
        {true, "Touch ID を使えるようにします", "使えるようにする"},
        {false, "Touch ID をやめて、パスワードに戻します", "パスワードに戻す"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.enable);
        TouchIDSheet& sheet =
            open(c.enable, c.enable ? QStringLiteral("touchid-enable") : QStringLiteral("touchid-disable"));
        EXPECT_EQ(sheet.width(), 440);
        // The table keeps the title with "Touch ID" in it, and L() turns it into this system's
        // wording, which the loop below checks. The button labels carry no such name and are
        // compared as they stand.
        EXPECT_EQ(sheet.title()->text(), L(QString::fromUtf8(c.title)));
        EXPECT_EQ(sheet.confirmButton()->text(), QString::fromUtf8(c.confirm));
        EXPECT_EQ(sheet.confirmButton()->kind(), ActionKind::primary);
        EXPECT_EQ(sheet.cancelButton()->kind(), ActionKind::sub);
        EXPECT_EQ(sheet.passwordField()->echoMode(), QLineEdit::Password);
        EXPECT_EQ(sheet.passwordField()->placeholderText(), QStringLiteral("管理者のパスワード"));
        EXPECT_TRUE(shown(sheet.promiseLine()));
        EXPECT_FALSE(shown(sheet.workingRow()));
        EXPECT_FALSE(shown(sheet.errorLine()));
        // No sensor of that name exists on this system.
        for (const QString& text : {sheet.title()->text(), sheet.explanation()->text()}) {
            EXPECT_FALSE(text.contains(QStringLiteral("Touch ID"))) << text.toStdString();
            EXPECT_TRUE(text.contains(QStringLiteral("指紋認証"))) << text.toStdString();
        }
    }
}

TEST_F(TouchIDSheetTest, EmptyFieldConfirmsNothing)
{
    TouchIDSheet& sheet = open(true, QStringLiteral("touchid-empty"));
    EXPECT_FALSE(sheet.confirmButton()->isEnabled());
    QTest::keyClick(sheet.passwordField(), Qt::Key_Return);
    // A shortcut would press the button and click it when the press ends.
    ASSERT_TRUE(TestEnv::waitUntil([&] { return !sheet.confirmButton()->isDown(); }));
    ASSERT_FALSE(model().touchIDWorking()); // a started change would hold the pool below
    // With the pool idle, no worker can still be about to add to the list read next.
    QThreadPool::globalInstance()->waitForDone();
    EXPECT_TRUE(m_touchID.applied.isEmpty());
}

TEST_F(TouchIDSheetTest, ReturnHandsThePasswordOverAndEmptiesTheFieldAtOnce)
{
    TouchIDSheet& sheet = open(true, QStringLiteral("touchid-typed"));
    type(QStringLiteral("s3cret"));
    EXPECT_TRUE(sheet.confirmButton()->isEnabled());
    m_touchID.enabled = true; // what the PAM file says once the change is done

    QTest::keyClick(sheet.passwordField(), Qt::Key_Return);
    // Before any result: the field is empty and everything waits.
    EXPECT_TRUE(sheet.passwordField()->text().isEmpty());
    // This holds for as long as the gate is shut, so the checks that follow do not race with the
    // result.
    ASSERT_TRUE(model().touchIDWorking());
    WidgetShots::grab(&sheet, QStringLiteral("touchid-working"));
    EXPECT_FALSE(sheet.passwordField()->isEnabled());
    EXPECT_FALSE(sheet.cancelButton()->isEnabled());
    EXPECT_FALSE(sheet.confirmButton()->isEnabled());
    EXPECT_TRUE(shown(sheet.workingRow()));
    EXPECT_FALSE(shown(sheet.promiseLine()));
    // Escape does not cancel a running change.
    QTest::keyClick(m_sheet.get(), Qt::Key_Escape);
    // Had Escape pressed the cancel button, its click would come as the press ends; checking
    // sooner could miss it.
    ASSERT_TRUE(TestEnv::waitUntil([&] { return !sheet.cancelButton()->isDown(); }));
    EXPECT_TRUE(model().touchIDTarget());
    EXPECT_TRUE(model().touchIDWorking());

    m_touchID.gate.release();
    ASSERT_TRUE(TestEnv::waitUntil([&] { return !model().touchIDWorking(); }));
    // Read after the work has ended, when the worker no longer touches the list. The size is
    // asserted because first() needs an element.
    ASSERT_EQ(m_touchID.applied.size(), 1);
    EXPECT_EQ(m_touchID.applied.first(), std::pair(true, QStringLiteral("s3cret")));
    EXPECT_FALSE(model().touchIDTarget());
    EXPECT_TRUE(model().touchIDSudo());
    // By now the log covers the hand-over and the result as well as the typing.
    for (const QString& line : TestEnv::logLines())
        EXPECT_FALSE(line.contains(QStringLiteral("s3cret")));
}

TEST_F(TouchIDSheetTest, WrongPasswordShowsTheErrorAndLetsTheUserRetype)
{
    TouchIDSheet& sheet = open(false, QStringLiteral("touchid-retry"));
    // Set before the click, so the worker finds it when the gate opens.
    m_touchID.result = AdminResult::failed(QStringLiteral("パスワードが違います"));
    type(QStringLiteral("wrong"));
    QTest::mouseClick(sheet.confirmButton(), Qt::LeftButton);
    m_touchID.gate.release();
    ASSERT_TRUE(TestEnv::waitUntil([&] { return model().touchIDError().has_value(); }));
    WidgetShots::grab(&sheet, QStringLiteral("touchid-error"));

    EXPECT_TRUE(shown(sheet.errorLine()));
    EXPECT_EQ(sheet.errorLine()->label()->text(), QStringLiteral("パスワードが違います"));
    EXPECT_FALSE(shown(sheet.promiseLine()));
    EXPECT_TRUE(sheet.passwordField()->text().isEmpty());
    EXPECT_TRUE(sheet.passwordField()->isEnabled());
    // Qt takes the focus from a widget that is disabled, as the field was during the change, so
    // the sheet has to give it back.
    ASSERT_TRUE(TestEnv::waitUntil([&] { return sheet.passwordField()->hasFocus(); }));
    // The switch to off is still pending after the failure. Comparing with false asks for that,
    // where EXPECT_FALSE would also accept no pending switch.
    EXPECT_EQ(model().touchIDTarget(), false);
    EXPECT_EQ(m_touchID.applied.first(), std::pair(false, QStringLiteral("wrong")));

    // Typing again goes straight into the field.
    type(QStringLiteral("right"));
    // The whole text is compared, so a remnant of the first attempt would show.
    EXPECT_EQ(sheet.passwordField()->text(), QStringLiteral("right"));
}

TEST_F(TouchIDSheetTest, EscapeCancelsWhileNothingRuns)
{
    open(true, QStringLiteral("touchid-cancel"));
    type(QStringLiteral("typed"));
    QTest::keyClick(m_sheet.get(), Qt::Key_Escape);
    // The gate stays shut here: cancelling must not depend on a change having run.
    ASSERT_TRUE(TestEnv::waitUntil([&] { return !model().touchIDTarget(); }));
    EXPECT_TRUE(m_touchID.applied.isEmpty());
}
