#pragma once

#include "fake-desktop/FakeDesktop.h"
#include "shell/WindowHarness.h"

#include "model/PresetStore.h"
#include "shell/MainWindow.h"
#include "shell/RootView.h"
#include "support/TestEnv.h"

#include <QEvent>
#include <QTest>

#include <memory>

// The application's main window, shown on weston as the program shows it.
class WaylandWindowTest : public WindowHarness {
protected:
    void SetUp() override
    {
        WindowHarness::SetUp();
        ASSERT_TRUE(QGuiApplication::platformName().startsWith(QLatin1String("wayland")));
    }
    void TearDown() override
    {
        m_window.reset();
        WindowHarness::TearDown();
    }

    MainWindow& showWindow(const QList<HistoryEntry>& history = {})
    {
        if (!history.isEmpty())
            PresetStore::save(history, PresetStore::historyFile());
        makeModel();
        MainWindow::Options options(screens(m_notifier));
        options.hooks.quit = [] {};
        m_window = std::make_unique<MainWindow>(model(), options);
        m_window->showWindow();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(m_window.get()));
        return *m_window;
    }

    // Paints the window twice over: the compositor has taken the first frame once the second is
    // asked for, and would have ended the connection before on a frame it refuses.
    static bool paintsTwice(QWidget& window)
    {
        for (int i = 0; i < 2; ++i) {
            PaintCount paints(window);
            // The window's own ground lies under its opaque content: the content is what paints.
            for (QWidget* widget : window.findChildren<QWidget*>())
                widget->update();
            if (!TestEnv::waitUntil([&] { return paints.count > 0; }))
                return false;
        }
        return true;
    }

    std::unique_ptr<MainWindow> m_window;

private:
    // Paints of any widget of the window.
    struct PaintCount : QObject {
        explicit PaintCount(QWidget& window) : m_window(window) { qApp->installEventFilter(this); }
        bool eventFilter(QObject* watched, QEvent* event) override
        {
            if (event->type() == QEvent::Paint && watched->isWidgetType() &&
                static_cast<QWidget*>(watched)->window() == &m_window)
                ++count;
            return false;
        }
        QWidget& m_window;
        int count = 0;
    };
};
