// The update window on screen: it keeps the fitting size of what it shows and paints it when the
// notes arrive and the download runs, and a cancel at any moment of the download leaves it in the
// offer with nothing delivered afterwards.
#include "StreamingServer.h"
#include "UpdateWindowSupport.h"

#include "update/UpdateNetwork.h"
#include "updatewindow/UpdateView.h"
#include "updatewindow/UpdateWindow.h"

#include <QApplication>
#include <QLabel>
#include <QNetworkReply>
#include <QScreen>
#include <QTest>

namespace {

using Phase = UpdateModel::Phase;
using Kind = Phase::Kind;

// Counts the paint events of every widget of one window.
class PaintCounter : public QObject {
public:
    explicit PaintCounter(QWidget* window) : m_window(window) { qApp->installEventFilter(this); }
    ~PaintCounter() override { qApp->removeEventFilter(this); }
    int count() const { return m_count; }

protected:
    bool eventFilter(QObject* object, QEvent* event) override
    {
        auto* widget = qobject_cast<QWidget*>(object);
        if (event->type() == QEvent::Paint && widget && m_window && widget->window() == m_window)
            ++m_count;
        return false;
    }

private:
    QPointer<QWidget> m_window;
    int m_count = 0;
};

class UpdateWindowShownTest : public UpdateActionTest {
protected:
    void SetUp() override
    {
        UpdateActionTest::SetUp();
        m_zip = readFile(signedZip(QStringLiteral("Tavrel.zip"), bundle(QStringLiteral("Tavrel.app"))));
        m_sig = readFile(home() + QStringLiteral("/site/Tavrel.zip.sig"));
    }

    void TearDown() override
    {
        if (host().current())
            host().current()->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        for (QWidget* widget : QApplication::topLevelWidgets())
            delete qobject_cast<UpdateWindow::Frame*>(widget);
        UpdateActionTest::TearDown();
    }

    // Shows the window of an offer whose notes and archive come from the server, and lets it paint.
    UpdateWindow::Frame* open()
    {
        const UpdateFeed::Feed feed{QStringLiteral("99.1"), QUrl(QStringLiteral("https://example.jp/apps/tavrel/")),
                                    QUrl(m_site.url(QStringLiteral("/Tavrel.zip"))),
                                    QUrl(m_site.url(QStringLiteral("/notes.md")))};
        host().show({QStringLiteral("Tavrel"), QStringLiteral("1.22"), feed, std::nullopt, Phase::of(Kind::offer)});
        UpdateWindow::Frame* frame = host().current();
        EXPECT_NE(frame, nullptr);
        if (!frame)
            return nullptr;
        m_paints = std::make_unique<PaintCounter>(frame);
        EXPECT_TRUE(QTest::qWaitForWindowExposed(frame));
        EXPECT_TRUE(TestEnv::waitUntil([&] { return m_paints->count() > 0; }));
        return frame;
    }

    void sendNotes()
    {
        ASSERT_TRUE(TestEnv::waitUntil([&] { return m_site.asked("/notes.md"); }));
        const QByteArray notes = "## 99.1\n- 新しい\n## 1.30\n- 中ほど\n## 1.24\n- その前\n";
        m_site.head("/notes.md", notes.size());
        m_site.body("/notes.md", notes);
        m_site.end("/notes.md");
    }

    // The height the same content has in a window made afresh, never shown.
    int fittingHeight(const UpdateModel& shown)
    {
        auto* model = new UpdateModel(services(), shown.appName(), shown.currentVersion(), shown.feed(), std::nullopt,
                                      shown.phase());
        if (!shown.notes().isEmpty()) {
            // The same notes, read from a file.
            QString text;
            for (const UpdateReleaseNote& note : shown.notes())
                text += QStringLiteral("## ") + note.version + QStringLiteral("\n- ") + note.items.join(QString()) +
                        QLatin1Char('\n');
            writeFile(home() + QStringLiteral("/same-notes.md"), text.toUtf8());
            UpdateFeed::Feed feed = shown.feed();
            feed.notes = QUrl::fromLocalFile(home() + QStringLiteral("/same-notes.md"));
            delete model;
            model =
                new UpdateModel(services(), shown.appName(), shown.currentVersion(), feed, std::nullopt, shown.phase());
        }
        bool done = false;
        model->loadNotes([&] { done = true; });
        EXPECT_TRUE(TestEnv::waitUntil([&] { return done; }));
        std::unique_ptr<UpdateWindow::Frame> fresh(UpdateWindow::makeWindow(model));
        return fresh->height();
    }

    // The window has the fitting size of its content and has painted it since `paintsBefore`: the
    // title shows in the image of the window as it is on the screen.
    void expectFittedAndPainted(UpdateWindow::Frame* frame, int paintsBefore)
    {
        QCoreApplication::processEvents();
        ASSERT_TRUE(TestEnv::waitUntil([&] { return m_paints->count() > paintsBefore; }));
        EXPECT_EQ(frame->size(), QSize(UpdateView::width, fittingHeight(*frame->model())));
        EXPECT_GT(frame->height(), 100);
        QLabel* title = nullptr;
        for (QLabel* label : frame->findChildren<QLabel*>()) {
            if (label->text() == frame->view()->title() && label->isVisible())
                title = label;
        }
        ASSERT_NE(title, nullptr);
        const QImage image = frame->screen()->grabWindow(frame->winId()).toImage();
        const QRect area(title->mapTo(frame, QPoint(0, 0)) * image.devicePixelRatio(),
                         title->size() * image.devicePixelRatio());
        const QRgb ground = frame->view()->colors().ground.rgb();
        bool inked = false;
        for (int y = area.top(); y <= area.bottom() && !inked; ++y) {
            for (int x = area.left(); x <= area.right() && !inked; ++x)
                inked = image.rect().contains(x, y) && QColor(image.pixel(x, y)).rgb() != ground;
        }
        EXPECT_TRUE(inked) << "the title is not on the screen";
    }

    // Sends the head of the archive's answer and lets the network layer's progress interval pass
    // once it has arrived: the layer reports progress at most every 100 ms of the clock, so the body
    // sent next shows as progress only when it comes later than that. The one wait here that is
    // about time itself.
    void sendHeadAndLetTheProgressIntervalPass(UpdateWindow::Frame* frame)
    {
        m_site.head("/Tavrel.zip", m_zip.size());
        ASSERT_TRUE(TestEnv::waitUntil([&] {
            const std::shared_ptr<UpdateInstaller::Task>& task = frame->model()->task();
            return task && task->reply && task->reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid();
        }));
        // The time is the input: longer than the layer's 100 ms between progress reports.
        QTest::qWait(150);
    }

    // A request made now to the same server has had its answer: what was sent before it has arrived.
    void roundTrip()
    {
        m_site.serve("/probe", "p");
        bool answered = false;
        UpdateNetwork::get({}, QUrl(m_site.url(QStringLiteral("/probe"))),
                           [&answered](const UpdateNetwork::Answer&) { answered = true; });
        ASSERT_TRUE(TestEnv::waitUntil([&] { return answered; }));
        QCoreApplication::processEvents();
    }

    void expectNothingFollows(UpdateWindow::Frame* frame)
    {
        roundTrip();
        EXPECT_EQ(frame->model()->phase(), Phase::of(Kind::offer));
        EXPECT_EQ(frame->model()->task(), nullptr);
        EXPECT_EQ(m_terminations, 0);
        EXPECT_TRUE(workFolders().isEmpty()) << workFolders().join(QLatin1Char(' ')).toStdString();
        EXPECT_FALSE(
            TestEnv::logLines().join(QLatin1Char('\n')).contains(QStringLiteral("インストールできませんでした")));
        EXPECT_TRUE(frame->isVisible());
    }

    StreamingServer m_site;
    std::unique_ptr<PaintCounter> m_paints;
    QByteArray m_zip;
    QByteArray m_sig;
};

TEST_F(UpdateWindowShownTest, NotesThatArriveAfterShowingAndTheDownloadAreFittedAndPainted)
{
    UpdateWindow::Frame* frame = open();
    ASSERT_NE(frame, nullptr);
    const int loadingHeight = frame->height();
    int paints = m_paints->count();
    sendNotes();
    ASSERT_TRUE(TestEnv::waitUntil([&] { return frame->model()->notesLoaded(); }));
    ASSERT_EQ(frame->model()->notes().size(), 3);
    expectFittedAndPainted(frame, paints);
    EXPECT_GE(frame->height(), loadingHeight);

    paints = m_paints->count();
    QTest::keyClick(frame, Qt::Key_Return);
    ASSERT_EQ(frame->model()->phase().kind, Kind::downloading);
    expectFittedAndPainted(frame, paints);

    ASSERT_TRUE(TestEnv::waitUntil([&] { return m_site.asked("/Tavrel.zip"); }));
    sendHeadAndLetTheProgressIntervalPass(frame);
    m_site.body("/Tavrel.zip", m_zip.left(m_zip.size() / 2));
    ASSERT_TRUE(TestEnv::waitUntil([&] { return frame->model()->phase().received > 0; }));
    paints = m_paints->count();
    QTest::keyClick(frame, Qt::Key_Escape);
    EXPECT_EQ(frame->model()->phase(), Phase::of(Kind::offer));
    expectFittedAndPainted(frame, paints);
    expectNothingFollows(frame);
}

// Escape before the first byte, midway, and after the last byte while the signature is still on
// its way (before verification).
TEST_F(UpdateWindowShownTest, CancelAtEveryMomentOfTheDownload)
{
    enum class Moment { beforeFirstByte, midway, afterLastByte };
    for (const Moment moment : {Moment::beforeFirstByte, Moment::midway, Moment::afterLastByte}) {
        SCOPED_TRACE(static_cast<int>(moment));
        m_site.forget();
        UpdateWindow::Frame* frame = open();
        ASSERT_NE(frame, nullptr);
        sendNotes();
        ASSERT_TRUE(TestEnv::waitUntil([&] { return frame->model()->notesLoaded(); }));
        frame->model()->install();
        ASSERT_TRUE(TestEnv::waitUntil([&] { return m_site.asked("/Tavrel.zip"); }));
        ASSERT_EQ(workFolders().size(), 1);
        if (moment != Moment::beforeFirstByte) {
            sendHeadAndLetTheProgressIntervalPass(frame);
            m_site.body("/Tavrel.zip", moment == Moment::midway ? m_zip.left(m_zip.size() / 2) : m_zip);
            ASSERT_TRUE(TestEnv::waitUntil([&] { return frame->model()->phase().received > 0; }));
        }
        if (moment == Moment::afterLastByte) {
            m_site.end("/Tavrel.zip");
            ASSERT_TRUE(TestEnv::waitUntil([&] { return m_site.asked("/Tavrel.zip.sig"); }));
        }
        QTest::keyClick(frame, Qt::Key_Escape);
        EXPECT_EQ(frame->model()->phase(), Phase::of(Kind::offer));
        // What the server still sends reaches nobody.
        if (moment == Moment::beforeFirstByte) {
            m_site.head("/Tavrel.zip", m_zip.size());
            m_site.body("/Tavrel.zip", m_zip);
            m_site.end("/Tavrel.zip");
        }
        if (moment == Moment::afterLastByte) {
            m_site.head("/Tavrel.zip.sig", m_sig.size());
            m_site.body("/Tavrel.zip.sig", m_sig);
            m_site.end("/Tavrel.zip.sig");
        }
        expectNothingFollows(frame);
        frame->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

} // namespace
