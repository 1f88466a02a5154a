// A run's graph window that the compositor maximizes while the run records, as weston does from the
// maximize button Qt's own title bar always draws: the application stays, the window comes back at the
// size its content gives.
#include "fake-desktop/FakeDesktop.h"
#include "support/TestEnv.h"
#include "support/WaylandFrames.h"
#include "support/WindowPaints.h"

#include "graphs/GraphHost.h"
#include "graphs/GraphView.h"
#include "graphs/GraphWindows.h"
#include "model/Settings.h"
#include "services/SampleRecorder.h"
#include "ui/FixedWindowState.h"

#include <QGuiApplication>
#include <QLayout>
#include <QTest>
#include <QWidget>
#include <QWindow>

#include <functional>
#include <memory>
#include <ostream>
#include <utility>

namespace {

// The compositor's answers to the window's state as Qt applies them, with something done the moment
// the window is maximized.
struct AppliedStates : QObject {
    AppliedStates(QWindow& window, std::function<void()> onMaximized)
        : m_window(window), m_onMaximized(std::move(onMaximized))
    {
        window.installEventFilter(this);
    }
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() != QEvent::WindowStateChange)
            return false;
        states << m_window.windowStates();
        if (m_window.windowStates() & Qt::WindowMaximized && m_onMaximized)
            std::exchange(m_onMaximized, nullptr)();
        return false;
    }
    QWindow& m_window;
    std::function<void()> m_onMaximized;
    QList<Qt::WindowStates> states;
};

struct Case {
    const char* name;
    int samplesBefore;          // recorded before the window is maximized
    bool samplesWhileMaximized; // the first samples come while it is
};

void PrintTo(const Case& c, std::ostream* os)
{
    *os << c.name;
}

// The run being recorded is the window's; its samples are the test's, read whenever a tick asks.
class GraphWindowStateTest : public TempHomeTest, public ::testing::WithParamInterface<Case> {
protected:
    void SetUp() override
    {
        TAVREL_REQUIRE_FAKE_DESKTOP();
        TempHomeTest::SetUp();
        ASSERT_TRUE(QGuiApplication::platformName().startsWith(QLatin1String("wayland")));
        FixedWindowState::watchApplication();
        SampleRecorder::Options options;
        options.readAll = [] { return QList<TemperatureValue>{{QStringLiteral("k10temp tdie"), 50}}; };
        options.power = [] { return PowerInfo(); };
        options.counters = [] { return std::optional<ActivitySampler::Counts>(); };
        options.clock = [this] { return m_time; };
        m_recorder = std::make_unique<SampleRecorder>(options);
        m_recorder->begin(m_id);
    }
    void TearDown() override
    {
        WaylandFrames::settle();
        if (m_recorder)
            m_recorder->end();
        m_recorder.reset();
        TempHomeTest::TearDown();
    }

    void record()
    {
        const qsizetype before = m_recorder->samples().size();
        m_recorder->tick({m_time, m_time.toMSecsSinceEpoch()}, false, Settings());
        ASSERT_TRUE(TestEnv::waitUntil([&] { return m_recorder->samples().size() > before; }));
        m_time = m_time.addSecs(60);
    }

    static bool paintsTwice(QWidget& window) { return WindowPaints::twice(window); }

    const QUuid m_id = QUuid::createUuid();
    QDateTime m_time = QDateTime::currentDateTime();
    std::unique_ptr<SampleRecorder> m_recorder;
};

} // namespace

TEST_P(GraphWindowStateTest, MaximizedDuringARunComesBackAtItsSize)
{
    for (int i = 0; i < GetParam().samplesBefore; ++i)
        ASSERT_NO_FATAL_FAILURE(record());
    GraphWindows::show(*m_recorder, m_id, QStringLiteral("今日 6:00　60 分"));
    QWidget* window = GraphWindows::makeWindow(*m_recorder, m_id, QString());
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    ASSERT_TRUE(paintsTwice(*window));
    const QSize before = window->size();
    ASSERT_EQ(window->minimumSize(), window->maximumSize());
    QWindow* native = window->windowHandle();
    ASSERT_NE(native, nullptr);
    auto* host = window->findChild<GraphHost*>();
    ASSERT_NE(host, nullptr);
    // What the recorder's next samples do to the window as the compositor has just maximized it,
    // its layouts settled before the next frame (each asks the one above it in turn).
    AppliedStates applied(*native, [&] {
        if (!GetParam().samplesWhileMaximized)
            return;
        host->view()->setSamples(SampleRecorder::fakeSeries(m_time));
        for (int i = 0; i < 8; ++i)
            QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    });

    // What the title bar's maximize button does, as the window's first click.
    native->setWindowStates(native->windowStates() | Qt::WindowMaximized);
    ASSERT_TRUE(TestEnv::waitUntil([&] { return applied.states.contains(Qt::WindowMaximized); }));
    ASSERT_TRUE(paintsTwice(*window)) << "the compositor takes the frames meanwhile";
    ASSERT_TRUE(TestEnv::waitUntil([&] { return !(native->windowStates() & Qt::WindowMaximized); }));
    const QSize size = window->layout()->totalSizeHint();
    ASSERT_TRUE(TestEnv::waitUntil([&] { return window->size() == size; }))
        << window->size().width() << "x" << window->size().height();
    EXPECT_TRUE(paintsTwice(*window));
    EXPECT_EQ(window->size(), size);
    if (GetParam().samplesWhileMaximized)
        EXPECT_GT(size.height(), before.height()) << "the samples that came meanwhile are shown";
    else
        EXPECT_EQ(size, before);
    EXPECT_EQ(window->minimumSize(), size);
    EXPECT_EQ(window->maximumSize(), size);
    EXPECT_EQ(native->minimumSize(), size) << "fixed again for the compositor";
    EXPECT_EQ(native->maximumSize(), size);
    EXPECT_TRUE(window->isVisible());
}

INSTANTIATE_TEST_SUITE_P(Runs, GraphWindowStateTest,
                         ::testing::Values(Case{"noSamplesYet", 0, false}, Case{"withSamples", 2, false},
                                           Case{"firstSamplesWhileMaximized", 0, true}),
                         [](const ::testing::TestParamInfo<Case>& param) { return std::string(param.param.name); });
