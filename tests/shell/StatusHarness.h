/*
 * Gives status item and menu tests a real StatusItem whose surroundings are recorded. The tray,
 * the window and the quit request end up as counters and plain values in the fixture, so a test
 * acts on the model or the menu and then reads those members. Settings are saved first, then the
 * model is made, then the item, because each step builds on the one before.
 */
#pragma once

#include "model/ConfigStore.h"
#include "shell/StatusItem.h"
#include "support/AppModelHarness.h"
#include "support/RecordingTrayBackend.h"
#include "ui/MaterialSymbols.h"
#include "update/UpdateChecker.h"

#include <QCoreApplication>
#include <QEvent>
#include <QMenu>

#include <memory>

// A status item on a recording tray, hooked to a run controller on fakes the way the shell hooks
// it: every tick refreshes the titles, every phase change updates the item.
class StatusHarness : public AppModelHarness {
protected:
    void SetUp() override
    {
        AppModelHarness::SetUp();
        MaterialSymbols::registerFont();
    }
    void TearDown() override
    {
        // The item was built from the model and m_watch, so it goes before the base class cleans
        // up.
        m_item.reset();
        // No event loop runs here, so objects left to deleteLater() are destroyed by hand.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        AppModelHarness::TearDown();
    }

    AppModel& makeModelWith(const Settings& settings)
    {
        // Saved before makeModel(), so that the new model starts from these settings.
        ConfigStore::save(settings);
        return makeModel();
    }
    // A model with `settings`, started with `choice`, and its status item.
    AppModel& startRun(const QString& choice, const Settings& settings = Settings())
    {
        AppModel& m = makeModelWith(settings);
        // Made before start(), so the phase change of the start already reaches the item.
        makeItem();
        m.setChoice(choice);
        m.start();
        return m;
    }
    StatusItem& makeItem()
    {
        StatusItem::Hooks hooks;
        hooks.showWindow = [this] {
            ++m_windowShows;
            m_windowVisible = true;
        };
        hooks.showSettings = [this] { ++m_settingsShows; };
        hooks.quit = [this] { ++m_quits; };
        hooks.windowVisible = [this] { return m_windowVisible; };
        hooks.setWindowTitle = [this](const QString& title) {
            m_windowTitle = title;
            ++m_windowTitleSets;
        };
        m_item = std::make_unique<StatusItem>(model(), std::make_unique<RecordingTrayBackend>(m_tray), hooks, *m_watch,
                                              m_updates);
        // Both callbacks look up m_item when they run, so after a second makeItem() they reach the
        // new item.
        model().setOnTick([this] { m_item->refreshTitles(); });
        model().setOnPhaseChange([this] { m_item->updateStatusItem(); });
        return *m_item;
    }
    StatusItem& item() { return *m_item; }

    // The menu as the tray opens it.
    QMenu& openMenu()
    {
        QMenu* menu = m_tray->menu;
        // Emitted by hand, so the menu prepares itself without a popup. The item must exist, or
        // there is no menu to open.
        Q_EMIT menu->aboutToShow();
        return *menu;
    }
    static QStringList titles(const QMenu& menu)
    {
        QStringList list;
        for (const QAction* action : menu.actions())
            list << (action->isSeparator() ? QStringLiteral("---") : action->text());
        return list;
    }
    // Compares the whole text and does not look into submenus; nullptr when nothing matches.
    static QAction* find(const QMenu& menu, const QString& title)
    {
        for (QAction* action : menu.actions()) {
            if (action->text() == title)
                return action;
        }
        return nullptr;
    }

    // A newer version known to the update check.
    void offerUpdate(const QString& version)
    {
        m_updates.setFetch([version](const QUrl&, std::function<void(const UpdateChecker::FeedResult&)> done) {
            done(UpdateChecker::Available{version, QUrl(QStringLiteral("https://example.org/new"))});
        });
        m_updates.check(true);
        // A failure here leaves this helper alone; the calling test carries on.
        ASSERT_TRUE(TestEnv::waitUntil([this] { return m_updates.availableVersion().has_value(); }));
    }

    // Shared with each backend makeItem() creates, so its counters run on across items and tests
    // compare differences.
    std::shared_ptr<RecordingTrayBackend::Record> m_tray = std::make_shared<RecordingTrayBackend::Record>();
    UpdateChecker m_updates;
    bool m_windowVisible = true;
    int m_windowShows = 0;
    int m_settingsShows = 0;
    int m_quits = 0;
    QString m_windowTitle;
    int m_windowTitleSets = 0;

private:
    std::unique_ptr<StatusItem> m_item;
};
