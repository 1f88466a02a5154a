/*
 * Fixture that opens the main window on a Wayland platform, over the harness's model, and destroys
 * it before the harness's own teardown.
 */
#pragma once

#include "fake-desktop/FakeDesktop.h"
#include "shell/WindowHarness.h"

#include "model/PresetStore.h"
#include "shell/MainWindow.h"
#include "shell/RootView.h"
#include "support/TestEnv.h"
#include "support/WaylandFrames.h"
#include "support/WindowPaints.h"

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
        WaylandFrames::settle();
        m_window.reset();
        WindowHarness::TearDown();
    }

    // The reference holds until TearDown or another call, which replaces the window.
    MainWindow& showWindow(const QList<HistoryEntry>& history = {})
    {
        // Written before the model is made, which is not handed the history itself; an empty list
        // leaves the file alone.
        if (!history.isEmpty())
            PresetStore::save(history, PresetStore::historyFile());
        makeModel();
        MainWindow::Options options(screens(m_notifier));
        options.hooks.quit = [] {};
        m_window = std::make_unique<MainWindow>(model(), options);
        m_window->showWindow();
        // ASSERT needs a void function, so a window that is not exposed fails the test without
        // ending it.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(m_window.get()));
        return *m_window;
    }

    static bool paintsTwice(QWidget& window) { return WindowPaints::twice(window); }

    std::unique_ptr<MainWindow> m_window;
};
