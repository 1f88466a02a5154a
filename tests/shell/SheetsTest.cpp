/*
 * Opens three sheets through their ordinary triggers and puts each through the same window checks.
 * Each opener returns the sheet and reports its owner through a reference, so one table of member
 * pointers can treat them alike. Two of them share a settings window, made together with the model
 * on first request, while the first uses a bare window and no model. Opened sheets are kept as
 * weak pointers, so teardown can hide those still alive before their owners are destroyed.
 */
#include "WindowHarness.h"

#include "model/AppInfo.h"
#include "model/L.h"
#include "model/Snapshot.h"
#include "services/LoginItem.h"
#include "services/PushSender.h"
#include "shell/OnboardingOffer.h"
#include "shell/SettingsWindow.h"
#include "support/TestEnv.h"
#include "ui/ActionButton.h"
#include "ui/QuietFocusWindow.h"
#include "update/UpdateChecker.h"
#include "views/GeneralSettings.h"
#include "views/NotificationStatus.h"
#include "views/NotifySettings.h"

#include <QDialog>
#include <QPointer>
#include <QTest>
#include <QWindow>

#include <functional>

namespace {

// Every sheet as the user opens it, on the window it belongs to: it stays with that window (the
// desktop keeps it above it and moves it along), blocks only that window, and carries its title.
class SheetsTest : public WindowHarness {
protected:
    void TearDown() override
    {
        for (const QPointer<QWidget>& sheet : std::as_const(m_sheets)) {
            if (sheet)
                sheet->hide();
        }
        // The offer was given a plain pointer to the main window, so it goes before that window
        // does.
        m_offer.reset();
        m_host.reset();
        m_main.reset();
        // The environment and the guide factory are static and outlive the fixture, so both are
        // put back for later tests.
        Snapshot::setEnvForTesting(std::nullopt);
        NotifySettings::setGuide(nullptr);
        WindowHarness::TearDown();
    }

    // Later calls reuse the same window and model and merely show the window again.
    SettingsWindow& settingsWindow()
    {
        if (!m_host) {
            makeModel();
            SettingsWindow::Options options{{m_login, m_push, m_notifier, m_checker, m_apps}, false};
            m_host = std::make_unique<SettingsWindowHost>(model(), options);
        }
        m_host->showSettings();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(m_host->window()));
        return *m_host->window();
    }

public:
    // The first-start offer on a main window: it needs a notification permission never asked for.
    QWidget* onboardingSheet(QWidget*& owner)
    {
        m_main = std::make_unique<QuietFocusWindow>();
        m_main->setWindowTitle(AppInfo::name());
        m_main->resize(600, 640);
        m_main->show();
        owner = m_main.get();
        // The replaced environment must be in place before refresh(). The status may arrive later,
        // so it is awaited before the offer is asked to show itself.
        Snapshot::setEnvForTesting(Environment{{QStringLiteral("TAVREL_SNAPSHOT"), QStringLiteral("/dev/null")},
                                               {QStringLiteral("TAVREL_SNAPSHOT_NOTIFY"), QStringLiteral("notasked")}});
        m_notifier.refresh();
        EXPECT_TRUE(TestEnv::waitUntil([&] { return m_notifier.status() == Notifier::Status::notAsked; }));
        m_offer = std::make_unique<OnboardingOffer>(m_main.get(), m_notifier, m_login, 1);
        m_offer->maybeShow(0);
        EXPECT_TRUE(TestEnv::waitUntil([&] { return m_offer->sheet() != nullptr; }));
        return m_offer->sheet();
    }

    QWidget* guideSheet(QWidget*& owner)
    {
        SettingsWindow& window = settingsWindow();
        owner = &window;
        // A plain widget of fixed size stands in for the real guide. The factory must be set
        // before the button is clicked.
        NotifySettings::setGuide([](std::function<void()>) {
            auto* guide = new QWidget;
            guide->setFixedSize(300, 200);
            return guide;
        });
        model().setSettingsTab(SettingsTab::notify);
        NotifySettings* notify = window.findChild<NotifySettings*>();
        // An ASSERT cannot be used in a function that returns a value, hence the check followed by
        // an early return.
        EXPECT_NE(notify, nullptr);
        if (!notify)
            return nullptr;
        notify->status()->guideButton()->click();
        return notify->guide();
    }

    QWidget* touchIDSheet(QWidget*& owner)
    {
        m_touchID.available = TouchIDSudo::Availability::available();
        SettingsWindow& window = settingsWindow();
        owner = &window;
        // The model may already exist from an earlier sheet, made before the availability was
        // changed, so it is told to look again before the option is switched on.
        model().refreshTouchIDSudo();
        model().setTouchIDSudo(true);
        return window.view()->general()->sheet();
    }

protected:
    LoginItem m_login;
    PushSender m_push;
    UpdateChecker m_checker;
    std::unique_ptr<SettingsWindowHost> m_host;
    std::unique_ptr<QuietFocusWindow> m_main;
    std::unique_ptr<OnboardingOffer> m_offer;
    // Weak, since a sheet may be deleted by others before teardown reaches it.
    QList<QPointer<QWidget>> m_sheets;
};

} // namespace

TEST_F(SheetsTest, EachSheetBelongsToItsWindowAndCarriesItsTitle)
{
    // The openers are public because a test class derived from the fixture may not form a pointer
    // such as &SheetsTest::guideSheet to a protected member.
    const struct {
        const char* name;
        QWidget* (SheetsTest::*open)(QWidget*&);
    } sheets[] = {
        {"first-start guide", &SheetsTest::onboardingSheet},
        {"notification guide", &SheetsTest::guideSheet},
        {"fingerprint password", &SheetsTest::touchIDSheet},
    };
    for (const auto& s : sheets) {
        SCOPED_TRACE(s.name);
        QWidget* owner = nullptr;
        QWidget* sheet = (this->*s.open)(owner);
        ASSERT_NE(sheet, nullptr);
        // Noted before the next assertion, so that teardown hides the sheet even if the test stops
        // here.
        m_sheets << sheet;
        ASSERT_TRUE(QTest::qWaitForWindowExposed(sheet));
        ASSERT_NE(sheet->windowHandle(), nullptr);
        // The widget's parent alone would not prove the tie: the desktop sees only the native
        // windows, so transient parent, modality and title are checked on those.
        EXPECT_EQ(sheet->windowHandle()->transientParent(), owner->windowHandle());
        EXPECT_EQ(sheet->windowModality(), Qt::WindowModal);
        EXPECT_EQ(sheet->windowHandle()->modality(), Qt::WindowModal);
        // With an empty owner title the two comparisons below would pass without proving anything.
        EXPECT_FALSE(owner->windowTitle().isEmpty());
        EXPECT_EQ(sheet->windowTitle(), owner->windowTitle());
        EXPECT_EQ(sheet->windowHandle()->title(), owner->windowTitle());
        // A sheet blocks its owner while open, and the next one may belong to the same settings
        // window.
        sheet->hide();
    }
}
