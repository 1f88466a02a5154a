// The update window's model: installing, falling back to the page, cancelling, skipping, the
// automatic installation and the release notes.
#include "UpdateWindowSupport.h"

#include "support/LoopbackServer.h"
#include "updatewindow/UpdateModel.h"

namespace {

using Phase = UpdateModel::Phase;
using Feed = UpdateFeed::Feed;

// Builds models whose effects land in counters and lists of the fixture: addresses opened,
// requests to quit, closings and phases.
class UpdateModelTest : public UpdateActionTest {
protected:
    void TearDown() override
    {
        qunsetenv("UPDATE_PROMPT_TEST_NO_RELAUNCH");
        UpdateActionTest::TearDown();
    }

    // The model offers the feed to an installed 1.22. It calls back into the fixture, so it must
    // not outlive the test; the returned pointer sees to that.
    std::unique_ptr<UpdateModel> model(const Feed& feed)
    {
        auto m = std::make_unique<UpdateModel>(
            services(), QStringLiteral("Tavrel"), QStringLiteral("1.22"), feed,
            UpdateFeed::Source::remote(QUrl(QStringLiteral("https://example.jp/apps/tavrel/version.json"))),
            Phase::of(Phase::Kind::offer));
        m->onClose = [this] { ++m_closed; };
        // Records the phases in passing, which a test that looks only at the end would miss. The
        // raw pointer stays valid when ownership moves to the caller, and the connection ends with
        // the model.
        QObject::connect(m.get(), &UpdateModel::changed, m.get(), [this, raw = m.get()] { m_phases << raw->phase(); });
        return m;
    }

    QList<Phase> m_phases;
    int m_closed = 0;
};

TEST_F(UpdateModelTest, WithoutAnArchiveInstallOpensThePage)
{
    // The feed's entries are version, page, archive and release notes, in this order; empty ones
    // are absent.
    auto m = model({QStringLiteral("99.1"), {}, {}, {}});
    EXPECT_FALSE(m->canInstall());
    m->install();
    // With no page in the feed, the folder holding version.json is opened.
    EXPECT_EQ(m_opened, QList<QUrl>{QUrl(QStringLiteral("https://example.jp/apps/tavrel/"))});
    EXPECT_EQ(m_closed, 1);
    EXPECT_EQ(m->task(), nullptr);
    EXPECT_EQ(m->phase(), Phase::of(Phase::Kind::offer));
}

TEST_F(UpdateModelTest, InstallDownloadsVerifiesAndAsksToQuit)
{
    // Keeps the replaced application from being started again at the end.
    qputenv("UPDATE_PROMPT_TEST_NO_RELAUNCH", "1");
    const QString zip = signedZip(QStringLiteral("Tavrel.zip"), bundle(QStringLiteral("Tavrel.app")));
    auto m = model({QStringLiteral("99.1"), {}, QUrl::fromLocalFile(zip), {}});
    ASSERT_TRUE(m->canInstall());
    m->install();
    // The phase changes within the call, before a byte has arrived.
    EXPECT_EQ(m->phase(), Phase::downloading(0, 0, 0));
    // Quitting is merely counted here, so the test process lives on and can play the part of the
    // ending application.
    ASSERT_TRUE(TestEnv::waitUntil([&] { return m_terminations == 1; }, 30000));
    EXPECT_EQ(m->phase(), Phase::of(Phase::Kind::installing));
    EXPECT_EQ(m->task(), nullptr);
    const qint64 size = QFileInfo(zip).size();
    // By now the phase has moved on to installing, so the complete download has to be looked up
    // among the recorded phases.
    EXPECT_TRUE(m_phases.contains(Phase::downloading(1.0, size, size)));
    EXPECT_TRUE(TestEnv::logLines()
                    .join(QLatin1Char('\n'))
                    .contains(QStringLiteral("確認が通りました。終了して差し替えます: ")));
    // The script swaps the folder once this process lets go of its lock.
    m_locks->releaseAll();
    ASSERT_TRUE(scriptEnded());
    EXPECT_TRUE(QFileInfo::exists(m_app + QStringLiteral("/Contents/new-marker")));
}

TEST_F(UpdateModelTest, AFailureShowsItsTextsAndAnotherTryStartsAfresh)
{
    // The last argument makes an archive that fails the signature check after a complete download.
    const QString zip = signedZip(QStringLiteral("Tavrel.zip"), bundle(QStringLiteral("Tavrel.app")), false);
    auto m = model({QStringLiteral("99.1"), {}, QUrl::fromLocalFile(zip), {}});
    m->install();
    ASSERT_TRUE(TestEnv::waitUntil([&] { return m->phase().kind == Phase::Kind::failed; }, 30000));
    EXPECT_EQ(m->phase().headline, QStringLiteral("署名を確認できませんでした。"));
    EXPECT_TRUE(
        TestEnv::logLines()
            .join(QLatin1Char('\n'))
            .contains(QStringLiteral("UpdatePrompt: インストールできませんでした: 署名を確認できませんでした。 ")));
    // Installing is allowed again from the failed state: the progress goes back to zero and there
    // is a new task, which then fails in the same way.
    m->install();
    EXPECT_EQ(m->phase(), Phase::downloading(0, 0, 0));
    ASSERT_NE(m->task(), nullptr);
    ASSERT_TRUE(TestEnv::waitUntil([&] { return m->phase().kind == Phase::Kind::failed; }, 30000));
    EXPECT_EQ(m_terminations, 0);
}

TEST_F(UpdateModelTest, AReplacementSlotThatIsALinkFailsInTheWindowAndNothingQuits)
{
    const QString slot = UpdateInstaller::replacementSlot();
    // The folder of the slot need not exist yet, and the link cannot be made without it.
    QDir().mkpath(QFileInfo(slot).absolutePath());
    ASSERT_EQ(::symlink("/nonexistent/tavrel-test/lock", QFile::encodeName(slot).constData()), 0);
    const QString zip = signedZip(QStringLiteral("Tavrel.zip"), bundle(QStringLiteral("Tavrel.app")));
    auto m = model({QStringLiteral("99.1"), {}, QUrl::fromLocalFile(zip), {}});
    m->install();
    // The download and the checks pass, so the failure comes from starting the replacement. It
    // must show in the window instead of asking the application to quit.
    ASSERT_TRUE(TestEnv::waitUntil([&] { return m->phase().kind == Phase::Kind::failed; }, 30000));
    EXPECT_EQ(m->phase().headline, QStringLiteral("アプリを差し替えられませんでした。"));
    EXPECT_TRUE(m->phase().detail.contains(slot)) << m->phase().detail.toStdString();
    EXPECT_EQ(m_terminations, 0);
    ::unlink(QFile::encodeName(slot).constData());
}

TEST_F(UpdateModelTest, CancellingADownloadReturnsToTheOfferAndNothingFollows)
{
    LoopbackServer site;
    site.route("/slow.zip", {200, {}, true, {}, {}});
    auto m = model({QStringLiteral("99.1"), {}, QUrl(site.url(QStringLiteral("/slow.zip"))), {}});
    m->install();
    // Cancelling before the request arrives would not test a transfer under way.
    ASSERT_TRUE(TestEnv::waitUntil([&] { return !site.requests().isEmpty(); }));
    // A shared copy, so that the task can still be examined after the model has dropped it.
    const std::shared_ptr<UpdateInstaller::Task> task = m->task();
    m->cancelDownload();
    EXPECT_TRUE(task->cancelled());
    EXPECT_EQ(m->phase(), Phase::of(Phase::Kind::offer));
    // The reply is deleted some time after the cancel. Events are then processed once more, so
    // that a late result would have its chance to change the phase.
    ASSERT_TRUE(TestEnv::waitUntil([&] { return task->reply.isNull(); }));
    QCoreApplication::processEvents();
    EXPECT_EQ(m->phase(), Phase::of(Phase::Kind::offer));
    EXPECT_EQ(m_terminations, 0);
    EXPECT_EQ(m_closed, 0);
}

TEST_F(UpdateModelTest, SkipLaterCloseAndOpenPage)
{
    auto m = model({QStringLiteral("99.1"), QUrl(QStringLiteral("https://example.jp/page")), {}, {}});
    m->skip();
    EXPECT_EQ(defaults()->value(QLatin1String(UserDefaults::Key::skippedVersion)).toString(), QStringLiteral("99.1"));
    m->later();
    m->openPage();
    // Skipping, putting off and opening the page each close the window once.
    EXPECT_EQ(m_closed, 3);
    // A page given in the feed is preferred to the feed's folder.
    EXPECT_EQ(m_opened, QList<QUrl>{QUrl(QStringLiteral("https://example.jp/page"))});
}

TEST_F(UpdateModelTest, AutomaticInstallationIsWrittenAtOnce)
{
    defaults()->setValue(QLatin1String(UpdateRecords::autoInstallKey), true);
    auto m = model({QStringLiteral("99.1"), {}, {}, {}});
    EXPECT_TRUE(m->autoInstall());
    m->setAutoInstall(false);
    // Read past the model, which shows that the setting is stored right away and not when the
    // window closes.
    EXPECT_FALSE(UpdateRecords::autoInstall());
}

TEST_F(UpdateModelTest, ReleaseNotesFromAFileAndFromTheWeb)
{
    // The installed version is 1.22, so of the three sections 99.1 and 1.30 are kept. The text in
    // brackets after 99.1 is not part of the version.
    writeFile(home() + QStringLiteral("/notes.md"),
              "## 99.1（2025年3月）\n- 新しい\n## 1.30\n- 中ほど\n## 1.22\n- 今の\n");
    auto fromFile = model({QStringLiteral("99.1"), {}, {}, QUrl::fromLocalFile(home() + QStringLiteral("/notes.md"))});
    bool done = false;
    fromFile->loadNotes([&] { done = true; });
    ASSERT_TRUE(TestEnv::waitUntil([&] { return done; }));
    ASSERT_EQ(fromFile->notes().size(), 2);
    EXPECT_EQ(fromFile->notes().first().version, QStringLiteral("99.1"));
    EXPECT_TRUE(fromFile->notesLoaded());

    LoopbackServer site;
    // The server has nothing under this address. Loading still counts as finished, so the window
    // does not wait for notes that will not come.
    auto missing = model({QStringLiteral("99.1"), {}, {}, QUrl(site.url(QStringLiteral("/notes.md")))});
    done = false;
    missing->loadNotes([&] { done = true; });
    ASSERT_TRUE(TestEnv::waitUntil([&] { return done; }));
    EXPECT_TRUE(missing->notes().isEmpty());
    EXPECT_TRUE(missing->notesLoaded());

    auto none = model({QStringLiteral("99.1"), {}, {}, {}});
    done = false;
    none->loadNotes([&] { done = true; });
    // Without an address for the notes there is nothing to wait for, and the callback runs before
    // loadNotes returns.
    EXPECT_TRUE(done);
    EXPECT_TRUE(none->notesLoaded());
}

} // namespace

namespace {

// The automatic road prepares once for the life of the process, so one test walks all of it.
TEST_F(UpdateModelTest, PreparedForQuitReplacesOnlyWhileAutomaticInstallationIsOn)
{
    qputenv("UPDATE_TEST_MARKER", QFile::encodeName(home() + QStringLiteral("/relaunched")));
    const QString zip = signedZip(QStringLiteral("Tavrel.zip"), bundle(QStringLiteral("Tavrel.app")));
    m_installer->prepareForQuit({QStringLiteral("99.1"), {}, QUrl::fromLocalFile(zip), {}}, QStringLiteral("1.22"));
    const auto logged = [](const QString& text) { return TestEnv::logLines().join(QLatin1Char('\n')).contains(text); };
    ASSERT_TRUE(TestEnv::waitUntil(
        [&] { return logged(QStringLiteral("UpdatePrompt: 99.1 を用意しました。終了したときに差し替えます")); },
        30000));

    // Switched off after the copy is ready: the setting is looked at again on quitting, not just
    // when preparing.
    UpdateRecords::setAutoInstall(false);
    const qint64 before = m_installer->lastScript();
    // Raises the signal without ending the process. The direct connection runs the handlers before
    // the call returns, so the checks below see their result.
    QMetaObject::invokeMethod(qApp, "aboutToQuit", Qt::DirectConnection);
    EXPECT_TRUE(logged(QStringLiteral("UpdatePrompt: 自動インストールがオフになったので、差し替えません")));
    EXPECT_EQ(m_installer->lastScript(), before);

    // The refusal did not use up the prepared copy, so the next quit can still install it.
    UpdateRecords::setAutoInstall(true);
    QMetaObject::invokeMethod(qApp, "aboutToQuit", Qt::DirectConnection);
    ASSERT_NE(m_installer->lastScript(), before);
    m_locks->releaseAll();
    ASSERT_TRUE(scriptEnded());
    EXPECT_TRUE(QFileInfo::exists(m_app + QStringLiteral("/Contents/new-marker")));
    EXPECT_FALSE(QFileInfo::exists(home() + QStringLiteral("/relaunched"))); // never reopened
    qunsetenv("UPDATE_TEST_MARKER");
}

} // namespace
