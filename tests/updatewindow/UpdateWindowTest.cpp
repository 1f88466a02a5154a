// The update window: texts and buttons by phase, Return and Escape, replacing and closing, the
// check mark, and every phase rendered in both appearances (also through the snapshot mode).
#include "UpdateWindowSupport.h"

#include "support/ShownBox.h"
#include "ui/Alerts.h"
#include "ui/OwnerWindow.h"
#include "updatewindow/UpdateButtonStyle.h"
#include "updatewindow/UpdateView.h"
#include "updatewindow/UpdateWindow.h"

#include <QApplication>
#include <QCheckBox>
#include <QImage>
#include <QLabel>
#include <QTest>
#include <QWindow>

namespace {

using Phase = UpdateModel::Phase;
using Kind = Phase::Kind;
using Feed = UpdateFeed::Feed;

// Three sections newer than the 1.22 the tests run as. The oldest, 1.24, is the version the
// offer's subtitle names as the start of the bundled changes, and the bracketed date is not part
// of it. Adding or removing a section changes that expected sentence.
const QString notesText = QStringLiteral(
    "## 99.1（2025年3月）\n- 長い作業のあいだも画面を消さない設定を、プリセットごとに選べるようになりました。\n"
    "- 温度のグラフで、ふたを閉じていた時間が見やすくなりました。\n## 1.30\n- 小さな修正\n"
    "## 1.24（2024年12月）\n- アップデートの確認を速くしました。\n");

// Tests get a window in two ways: window() builds one directly in a given phase, unshown, while
// the inherited host() shows one and tracks it as current().
class UpdateWindowTest : public UpdateActionTest {
protected:
    void SetUp() override
    {
        UpdateActionTest::SetUp();
        writeFile(home() + QStringLiteral("/notes.md"), notesText.toUtf8());
        writeFile(home() + QStringLiteral("/site/Tavrel.zip"), "zip");
    }

    // Windows go first and the base fixture last, because the models were built with services()
    // whose callbacks capture this fixture.
    void TearDown() override
    {
        // Environment variables belong to the process. Left set, the snapshot path would turn the
        // next test's host().show() into a snapshot run. Clearing them here also covers a test
        // that an ASSERT ended early.
        for (const char* name : {"UPDATE_PROMPT_SNAPSHOT", "UPDATE_PROMPT_SNAPSHOT_PHASE", "UPDATE_PROMPT_APPEARANCE",
                                 "UPDATE_PROMPT_TEST_ACTION"})
            qunsetenv(name);
        if (host().current())
            host().current()->close();
        // Deferred deletions normally wait for an event loop to run, so they are flushed by hand
        // before the remaining windows are deleted.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // Windows that already deleted themselves read as null here, and deleting null does
        // nothing. What remains are the windows that were never closed.
        for (const QPointer<UpdateWindow::Frame>& frame : m_frames)
            delete frame.data();
        UpdateActionTest::TearDown();
    }

    // Without the archive the feed carries an empty URL, which makes the offer lead to the
    // download page instead of installing.
    Feed feed(bool withZip = true) const
    {
        return {QStringLiteral("99.1"), QUrl(QStringLiteral("https://example.jp/apps/tavrel/")),
                withZip ? QUrl::fromLocalFile(home() + QStringLiteral("/site/Tavrel.zip")) : QUrl(),
                QUrl::fromLocalFile(home() + QStringLiteral("/notes.md"))};
    }

    // A window in the phase with its notes loaded.
    UpdateWindow::Frame* window(const Phase& phase, bool withZip = true, bool loadNotes = true)
    {
        // No pointer to the model is kept; tests reach it later through the frame's model().
        auto* model = new UpdateModel(services(), QStringLiteral("OV Tavrel"), QStringLiteral("1.22"), feed(withZip),
                                      std::nullopt, phase);
        // The notes are loaded before the window is made, so its first layout already has the
        // final texts. With loadNotes false the model stays in the loading state, which has texts
        // of its own.
        if (loadNotes) {
            bool done = false;
            model->loadNotes([&] { done = true; });
            EXPECT_TRUE(TestEnv::waitUntil([&] { return done; }));
        }
        m_frames << UpdateWindow::makeWindow(model);
        return m_frames.last();
    }

    // Titles come in the order findChildren walks the widget tree, so comparing the lists checks
    // the order of the buttons as well as their texts.
    static QStringList buttons(QWidget* frame)
    {
        QStringList titles;
        for (const UpdateButton* b : frame->findChildren<UpdateButton*>())
            titles << b->text();
        return titles;
    }

    // Paints at two pixels per point, so a window W points wide gives an image 2W pixels wide. The
    // fill is needed because a new QImage has undefined content. The window need not be on screen
    // for this.
    static QImage render(QWidget* frame)
    {
        QImage image(frame->size() * 2, QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(2);
        image.fill(Qt::transparent);
        frame->render(&image);
        return image;
    }

    static QString outputFolder()
    {
        // Kept after the test, to be looked at.
        const QString folder = QStringLiteral(TAVREL_TEST_OUTPUT_DIR "/update-window");
        QDir().mkpath(folder);
        return folder;
    }

    // Guarded pointers, because a closed window may be destroyed before TearDown gets to it.
    QList<QPointer<UpdateWindow::Frame>> m_frames;
};

TEST_F(UpdateWindowTest, EveryPhaseHasItsTextsAndButtons)
{
    // One row for each phase, checked on a fresh window with its notes loaded and an archive in
    // the feed.
    struct Case {
        Phase phase;
        QString title;
        QString subtitle;
        QStringList buttons;
    };
    // The failure row shows that the message and detail passed to failed() appear in neither title
    // nor subtitle, which stay general. Installing has an empty button list because it can't be
    // cancelled from the window.
    const QList<Case> cases{
        {Phase::of(Kind::offer),
         QStringLiteral("新しいバージョンのOV Tavrelがあります"),
         QStringLiteral(
             "OV Tavrel 99.1 があります（お使いのバージョンは 1.22 です）。1.24 からの変更もまとめて入ります。"),
         {QStringLiteral("このバージョンをスキップ"), QStringLiteral("あとで通知"),
          QStringLiteral("アップデートをインストール")}},
        {Phase::downloading(0.5, 100, 200),
         QStringLiteral("ダウンロード中…"),
         QStringLiteral("OV Tavrel 99.1 をダウンロードしています。"),
         {QStringLiteral("キャンセル")}},
        {Phase::of(Kind::installing),
         QStringLiteral("インストール中…"),
         QStringLiteral("署名を確認して、インストールしています。"),
         {}},
        {Phase::failed(QStringLiteral("署名を確認できませんでした。"), QStringLiteral("詳しく")),
         QStringLiteral("アップデートをインストールできませんでした"),
         QStringLiteral("お使いのOV Tavrel 1.22 は、そのまま使えます。"),
         {QStringLiteral("キャンセル"), QStringLiteral("ダウンロードページを開く")}},
        {Phase::of(Kind::upToDate),
         QStringLiteral("OV Tavrelは最新です"),
         QStringLiteral("お使いのバージョンは 1.22 です。"),
         {QStringLiteral("OK")}},
        {Phase::of(Kind::checkFailed),
         QStringLiteral("アップデートを確認できませんでした"),
         QStringLiteral("インターネットに接続できるかを確認して、しばらくしてから、もう一度お試しください。"),
         {QStringLiteral("OK")}},
        {Phase::of(Kind::notPublished),
         QStringLiteral("OV Tavrelのアップデートは配信されていません"),
         QStringLiteral("配信先に、このアプリの新しいバージョンの情報がありません。お使いのバージョンは 1.22 です。"),
         {QStringLiteral("OK")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title.toStdString());
        UpdateWindow::Frame* frame = window(c.phase);
        EXPECT_EQ(frame->view()->title(), c.title);
        EXPECT_EQ(frame->view()->subtitle(), c.subtitle);
        EXPECT_EQ(buttons(frame), c.buttons);
        EXPECT_EQ(frame->width(), UpdateView::width);
        const bool checkbox = !frame->findChildren<QCheckBox*>().isEmpty();
        // The automatic installation switch belongs to the offer and the up-to-date phase alone.
        // The offer has it here because the feed has an archive; without one it is absent, as the
        // next test checks.
        EXPECT_EQ(checkbox, c.phase.kind == Kind::offer || c.phase.kind == Kind::upToDate);
    }
}

TEST_F(UpdateWindowTest, TheOfferWithoutAnArchiveSendsToThePage)
{
    UpdateWindow::Frame* frame = window(Phase::of(Kind::offer), false);
    EXPECT_EQ(frame->view()->subtitle(), QStringLiteral("OV Tavrel 99.1 があります（お使いのバージョンは 1.22 "
                                                        "です）。ダウンロードページからインストールしてください。"));
    // The main action is the last button in the list.
    EXPECT_EQ(buttons(frame).last(), QStringLiteral("ダウンロードページを開く"));
    EXPECT_TRUE(frame->findChildren<QCheckBox*>().isEmpty());
    // handleKey reports whether the view used the key. It is called directly, so the window needs
    // neither showing nor focus, and the opened page lands in m_opened.
    ASSERT_TRUE(frame->view()->handleKey(Qt::Key_Return));
    EXPECT_EQ(m_opened, QList<QUrl>{QUrl(QStringLiteral("https://example.jp/apps/tavrel/"))});
}

TEST_F(UpdateWindowTest, OneSectionOrNotesStillLoadingGiveTheBaseSentence)
{
    // Overwrites the file from SetUp; each window() call loads it anew. With 99.1 as the only
    // section there is no older version to name, so the subtitle drops its second sentence.
    writeFile(home() + QStringLiteral("/notes.md"), "## 99.1\n- ひとつ\n");
    EXPECT_EQ(window(Phase::of(Kind::offer))->view()->subtitle(),
              QStringLiteral("OV Tavrel 99.1 があります（お使いのバージョンは 1.22 です）。"));
    UpdateWindow::Frame* loading = window(Phase::of(Kind::offer), true, false);
    EXPECT_EQ(loading->view()->subtitle(),
              QStringLiteral("OV Tavrel 99.1 があります（お使いのバージョンは 1.22 です）。"));
    // Compares the whole label text and ignores visibility, since these windows are never shown
    // and their labels would all count as hidden.
    const auto shows = [](QWidget* frame, const QString& text) {
        for (const QLabel* label : frame->findChildren<QLabel*>()) {
            if (label->text() == text)
                return true;
        }
        return false;
    };
    EXPECT_TRUE(shows(loading, QStringLiteral("改定履歴を読み込み中…")));
    // The only section, 1.0, is older than the running 1.22, so no note is left to list and the
    // view points to the download page instead.
    writeFile(home() + QStringLiteral("/notes.md"), "## 1.0\n- 古い\n");
    EXPECT_TRUE(shows(window(Phase::of(Kind::offer)), QStringLiteral("改定履歴は、ダウンロードページで見られます。")));
}

TEST_F(UpdateWindowTest, FixedInSizeWithOnlyACloseButton)
{
    UpdateWindow::Frame* offer = window(Phase::of(Kind::offer));
    // windowHandle() is null until the native window exists, so the window has to be shown before
    // its flags can be read.
    offer->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(offer));
    // Equal minimum and maximum sizes are what make a window fixed in Qt.
    EXPECT_EQ(offer->minimumSize(), offer->maximumSize());
    const Qt::WindowFlags flags = offer->windowHandle()->flags();
    // This hint switches off the default title bar controls, so only those asked for explicitly
    // appear.
    EXPECT_TRUE(flags & Qt::CustomizeWindowHint);
    EXPECT_TRUE(flags & Qt::WindowCloseButtonHint);
    EXPECT_FALSE(flags &
                 (Qt::WindowMaximizeButtonHint | Qt::WindowMinimizeButtonHint | Qt::WindowFullscreenButtonHint));
}

TEST_F(UpdateWindowTest, ReturnAndEscape)
{
    // Escape in the offer is later: the window closes and nothing is remembered.
    UpdateWindow::Frame* offer = window(Phase::of(Kind::offer));
    // Shown first, because a window that was never shown would pass the isVisible() check below
    // without closing.
    offer->show();
    QTest::keyClick(offer, Qt::Key_Escape);
    EXPECT_FALSE(offer->isVisible());
    // Only skipping a version may write this key; putting the offer off must leave it absent, or
    // the version would not be offered again.
    EXPECT_FALSE(defaults()->contains(QLatin1String(UserDefaults::Key::skippedVersion)));

    // Escape while downloading goes back to the offer.
    UpdateWindow::Frame* downloading = window(Phase::downloading(0.2, 1, 5));
    QTest::keyClick(downloading, Qt::Key_Escape);
    EXPECT_EQ(downloading->model()->phase(), Phase::of(Kind::offer));

    // Return after a failure opens the page; Escape closes.
    UpdateWindow::Frame* failed = window(Phase::failed(QStringLiteral("a"), QStringLiteral("b")));
    failed->show();
    QTest::keyClick(failed, Qt::Key_Return);
    EXPECT_EQ(m_opened.size(), 1);
    EXPECT_FALSE(failed->isVisible());

    // Return presses OK in the final phases; the installing phase has no keys.
    UpdateWindow::Frame* upToDate = window(Phase::of(Kind::upToDate));
    upToDate->show();
    QTest::keyClick(upToDate, Qt::Key_Return);
    EXPECT_FALSE(upToDate->isVisible());
    // False means the key was not used: an installation under way can't be dismissed with Escape.
    EXPECT_FALSE(window(Phase::of(Kind::installing))->view()->handleKey(Qt::Key_Escape));
}

TEST_F(UpdateWindowTest, ShowReplacesTheOpenWindowAndCancelsItsDownload)
{
    host().show({QStringLiteral("OV Tavrel"), QStringLiteral("1.22"), feed(), std::nullopt, Phase::of(Kind::offer)});
    // A guarded pointer, since the second show() leads to this window's deletion and the test has
    // to notice it.
    QPointer<UpdateWindow::Frame> first = host().current();
    ASSERT_TRUE(first);
    EXPECT_TRUE(first->isVisible());
    // Puts the open window into a download without any network, so it is replaced in mid-download.
    first->model()->setPhase(Phase::downloading(0.1, 1, 10));
    host().show({QStringLiteral("OV Tavrel"), QStringLiteral("1.22"), feed(), std::nullopt, Phase::of(Kind::upToDate)});
    ASSERT_TRUE(host().current());
    EXPECT_NE(host().current(), first.data());
    EXPECT_EQ(host().current()->model()->phase(), Phase::of(Kind::upToDate));
    // The replaced window is deleted through the event loop and not inside show(), so its end has
    // to be waited for.
    ASSERT_TRUE(TestEnv::waitUntil([&] { return first.isNull(); }));

    // Closing forgets the window.
    host().current()->close();
    EXPECT_EQ(host().current(), nullptr);
}

TEST_F(UpdateWindowTest, TheTestSwitchInstallsByItself)
{
    // Has to be set before show(), as nothing in this test presses a key or a button afterwards.
    qputenv("UPDATE_PROMPT_TEST_ACTION", "install");
    host().show(
        {QStringLiteral("OV Tavrel"), QStringLiteral("1.22"), feed(false), std::nullopt, Phase::of(Kind::offer)});
    // Without an archive, installing means the download page.
    ASSERT_TRUE(TestEnv::waitUntil([&] { return !m_opened.isEmpty(); }));
    // Going to the download page also closes the window, so the host has forgotten it.
    EXPECT_EQ(host().current(), nullptr);
}

TEST_F(UpdateWindowTest, TheCheckboxWritesAutomaticInstallation)
{
    UpdateWindow::Frame* frame = window(Phase::of(Kind::offer));
    QCheckBox* box = frame->findChild<QCheckBox*>();
    ASSERT_NE(box, nullptr);
    // The click has to reach both the model and the stored record. Further down the change goes
    // the other way, from the model to the box.
    box->click();
    EXPECT_TRUE(frame->model()->autoInstall());
    EXPECT_TRUE(UpdateRecords::autoInstall());
    EXPECT_EQ(frame->findChild<QCheckBox*>(), box); // the same switch, not a new layout
    frame->model()->setAutoInstall(false);
    EXPECT_FALSE(box->isChecked());
}

TEST_F(UpdateWindowTest, SizesAreFileSizes)
{
    // Units are decimal: 3100000 / 1000000 is 3.1, whereas dividing by 1048576 would give about
    // 3.0.
    EXPECT_EQ(UpdateView::sizeText(3100000), QStringLiteral("3.1 MB"));
    EXPECT_EQ(UpdateView::sizeText(0), QStringLiteral("0 バイト"));
}

TEST_F(UpdateWindowTest, TheCheckMarkIsCutOutOfTheDisc)
{
    const QImage& mark = UpdateView::checkImage();
    EXPECT_EQ(mark.deviceIndependentSize(), QSizeF(32, 32));
    // Takes points measured from the bottom left and turns them into pixels from the top left, at
    // two pixels per point. For example (16, 27) becomes pixel (32, 10).
    const auto alphaAt = [&](qreal x, qreal yFromBottom) {
        return qAlpha(mark.pixel(QPoint(int(x * 2), int((32 - yFromBottom) * 2))));
    };
    EXPECT_EQ(alphaAt(0.5, 0.5), 0); // outside the disc
    EXPECT_EQ(alphaAt(16, 27), 255); // the disc
    EXPECT_EQ(alphaAt(14, 11.5), 0); // the check's corner
    const QImage green = UpdateView::tinted(mark, QColor(0x2B, 0x7A, 0x56));
    // Pixel (32, 10) is the opaque disc point checked above, so the tint must appear there
    // unmixed.
    EXPECT_EQ(QColor(green.pixel(QPoint(32, 10))).rgb(), QColor(0x2B, 0x7A, 0x56).rgb());
}

TEST_F(UpdateWindowTest, ButtonLooks)
{
    const Palette dark = Palette::of(Appearance::dark);
    const UpdateButtonStyle main{UpdateButtonStyle::Kind::main, dark};
    EXPECT_EQ(main.fill(), QColor(0x9D, 0xB8, 0xD3));
    EXPECT_EQ(main.textColor(), QColor(0x12, 0x20, 0x2E));
    const UpdateButtonStyle text{UpdateButtonStyle::Kind::text, dark};
    EXPECT_EQ(text.padding(), QMargins(4, 6, 4, 6));
    EXPECT_EQ(text.fill().alpha(), 0);
    // The tint holds a light and a dark value; the dark appearance takes the second, 0x445566, and
    // puts white ink on it.
    const Palette tinted = Palette::of(Appearance::dark, UpdateTint{0x112233, 0x445566});
    EXPECT_EQ(tinted.accent, QColor(0x44, 0x55, 0x66));
    EXPECT_EQ(tinted.accentInk, QColor(Qt::white));
    // The tolerance allows for an alpha rounded to 8 bits: 0.10 becomes 25/255 (0.0980) or 26/255
    // (0.1020), and both pass.
    EXPECT_NEAR(Palette::of(Appearance::light).dangerSoft.alphaF(), 0.10, 0.002);
}

TEST_F(UpdateWindowTest, EveryPhaseRendersInBothAppearances)
{
    // The names become file names in the output folder, so they must stay distinct. The second
    // download row has no known total, which the view must also be able to draw.
    const QList<std::pair<const char*, Phase>> phases{
        {"offer", Phase::of(Kind::offer)},
        {"downloading", Phase::downloading(0.56, 3100000, 5600000)},
        {"downloading-unknown", Phase::downloading(0, 0, 0)},
        {"installing", Phase::of(Kind::installing)},
        {"failed", Phase::failed(QStringLiteral("署名を確認できませんでした。"),
                                 QStringLiteral("ダウンロードしたものが、開発元の署名と一致しません。ダウンロードページ"
                                                "から、もう一度インストールしてください。"))},
        {"uptodate", Phase::of(Kind::upToDate)},
        {"checkfailed", Phase::of(Kind::checkFailed)},
        {"notpublished", Phase::of(Kind::notPublished)},
    };
    for (const auto& [name, phase] : phases) {
        for (const Appearance scheme : {Appearance::light, Appearance::dark}) {
            SCOPED_TRACE(std::string(name) + (scheme == Appearance::dark ? " dark" : " light"));
            UpdateWindow::Frame* frame = window(phase);
            // Set explicitly, so both appearances are drawn whatever the system's own setting is.
            frame->view()->setAppearance(scheme);
            const QImage image = render(frame);
            EXPECT_EQ(image.width(), 2 * UpdateView::width);
            EXPECT_GT(image.height(), 2 * 80);
            // The ground colour of the appearance, at the far corner.
            EXPECT_EQ(QColor(image.pixel(image.width() - 2, image.height() - 2)).rgb(),
                      Palette::of(scheme).ground.rgb());
            image.save(outputFolder() + QLatin1Char('/') + QLatin1String(name) +
                       (scheme == Appearance::dark ? QStringLiteral("-dark.png") : QStringLiteral("-light.png")));
        }
    }
}

TEST_F(UpdateWindowTest, SnapshotModeRendersEveryPhaseInsteadOfShowing)
{
    const QList<std::pair<const char*, QString>> phases{
        {"offer", QStringLiteral("新しいバージョンのOV Tavrelがあります")},
        {"downloading", QStringLiteral("ダウンロード中…")},
        {"installing", QStringLiteral("インストール中…")},
        {"failed", QStringLiteral("アップデートをインストールできませんでした")},
        {"uptodate", QStringLiteral("OV Tavrelは最新です")},
        {"checkfailed", QStringLiteral("アップデートを確認できませんでした")},
        {"notpublished", QStringLiteral("OV Tavrelのアップデートは配信されていません")},
        {"Failed", QStringLiteral("新しいバージョンのOV Tavrelがあります")}, // spelled otherwise: unchanged
    };
    for (const auto& [name, title] : phases) {
        for (const char* appearance : {"light", "dark"}) {
            SCOPED_TRACE(std::string(name) + " " + appearance);
            const QString path = outputFolder() + QStringLiteral("/snapshot-") + QLatin1String(name) +
                                 QLatin1Char('-') + QLatin1String(appearance) + QStringLiteral(".png");
            // An image left from an earlier run would otherwise satisfy the checks below even if
            // nothing were written now.
            QFile::remove(path);
            qputenv("UPDATE_PROMPT_SNAPSHOT", QFile::encodeName(path));
            qputenv("UPDATE_PROMPT_SNAPSHOT_PHASE", name);
            qputenv("UPDATE_PROMPT_APPEARANCE", appearance);
            ASSERT_TRUE(UpdateLaunch::isSnapshotting());
            // The counter keeps growing over the passes of both loops, so each pass compares with
            // its own starting value.
            const int before = m_terminations;
            // The request is always the same offer; the phase comes from the environment. That is
            // why the unrecognised "Failed" in the last row still shows the offer's title.
            host().show(
                {QStringLiteral("OV Tavrel"), QStringLiteral("1.22"), feed(), std::nullopt, Phase::of(Kind::offer)});
            EXPECT_EQ(host().current(), nullptr);
            QPointer<UpdateWindow::Frame> frame;
            // The host doesn't track a snapshot window as current, so it is looked up among the
            // application's top-level widgets.
            ASSERT_TRUE(TestEnv::waitUntil([&] {
                for (QWidget* widget : QApplication::topLevelWidgets()) {
                    if (auto* f = qobject_cast<UpdateWindow::Frame*>(widget); f && f->isVisible())
                        frame = f;
                }
                return !frame.isNull();
            }));
            EXPECT_EQ(frame->view()->title(), title);
            const Appearance scheme =
                QLatin1String(appearance) == QLatin1String("dark") ? Appearance::dark : Appearance::light;
            EXPECT_EQ(frame->view()->scheme(), scheme);
            // The request to quit comes once the image is done, so the file is read only after it.
            // Exactly one request is expected in each pass.
            ASSERT_TRUE(TestEnv::waitUntil([&] { return m_terminations == before + 1; }));
            const QImage image(path);
            ASSERT_FALSE(image.isNull());
            // The snapshot has the device pixels of the screen, unlike render(), which always uses
            // two per point.
            EXPECT_EQ(image.width(), UpdateView::width * int(qApp->devicePixelRatio()));
            EXPECT_EQ(QColor(image.pixel(2, image.height() - 2)).rgb(), Palette::of(scheme).ground.rgb());
            EXPECT_TRUE(TestEnv::logLines()
                            .join(QLatin1Char('\n'))
                            .contains(QStringLiteral("UpdatePrompt: 検証用の画像を書きました: ") + path));
            // The window must be gone before the next pass, or the search above could find this
            // one again and check the wrong title.
            ASSERT_TRUE(TestEnv::waitUntil([&] { return frame.isNull(); }));
        }
    }
}

} // namespace

// With no browser the shell's opener shows the address in a box: it stays above the update window
// whose button asked for the page.
TEST_F(UpdateWindowTest, TheBoxOfAPageNotOpenedIsTransientForTheUpdateWindow)
{
    OwnerWindow::watchApplication();
    // With an empty presenter the alert comes up as a real box, which the test needs in order to
    // see its parent window.
    Alerts::setPresenterForTesting({});
    // The fixture's own opener only records the URL, so a copy of the services gets one that
    // reports the page as not opened, and a separate host is built from it.
    UpdateServices noBrowser = services();
    noBrowser.opener = [](const QUrl& url) { Alerts::addressNotOpened(url); };
    UpdateWindow::Host shown(noBrowser);
    shown.show(
        {QStringLiteral("OV Tavrel"), QStringLiteral("1.22"), feed(false), std::nullopt, Phase::of(Kind::offer)});
    const QPointer<UpdateWindow::Frame> frame = shown.current();
    ASSERT_TRUE(frame);
    // Registered so that TearDown deletes the window if it outlives the local host.
    m_frames << frame;
    ASSERT_TRUE(QTest::qWaitForWindowExposed(frame));
    // Taken before the click, because asking for the page closes the update window and the handle
    // is needed for the comparison afterwards.
    const QPointer<QWindow> native = frame->windowHandle();
    UpdateButton* page = nullptr;
    for (UpdateButton* b : frame->findChildren<UpdateButton*>()) {
        if (b->text() == QStringLiteral("ダウンロードページを開く"))
            page = b;
    }
    ASSERT_NE(page, nullptr);
    // The click is passed as a callback so that it runs inside the helper, which can then catch
    // the box it brings up and record its parent.
    const ShownBox seen = dismissShownBox([page] { QTest::mouseClick(page, Qt::LeftButton); });
    ASSERT_TRUE(seen.shown);
    // Without this check, two null pointers would compare equal below and the test would pass with
    // no parent at all.
    ASSERT_TRUE(native);
    EXPECT_EQ(seen.transientParent, native.data());
}
