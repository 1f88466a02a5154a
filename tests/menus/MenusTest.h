/*
 * Base fixture that puts recorders in place of the hooks through which StandardMenus and Alerts
 * reach the desktop. SetUp installs them before the test body runs, and TearDown replaces them
 * afterwards, because they outlast a single test. A test builds a configuration, triggers
 * something, and then reads the recorded lists and counters.
 */
#pragma once

#include "menus/StandardMenus.h"

#include "support/TestEnv.h"
#include "ui/Alerts.h"

#include <QAction>
#include <QMenu>

// The menus' tests: a full and a minimal configuration, URLs that would open and alerts that would
// show recorded instead; `m_openFails` makes the opener find no program.

using Config = StandardMenus::Config;

class MenusTest : public TempHomeTest {
protected:
    void SetUp() override
    {
        TempHomeTest::SetUp();
        // The result tells the caller whether a program took the address. The address is recorded
        // even when opening is made to fail.
        StandardMenus::openUrl = [this](const QUrl& url) {
            m_opened << url;
            return !m_openFails;
        };
        StandardMenus::updateItem = nullptr;
        Alerts::setPresenterForTesting([this](const AlertContent& content) {
            m_alerts << content;
            return 0;
        });
    }

    void TearDown() override
    {
        // The functions set in SetUp hold a pointer to this fixture and must not stay behind once
        // it is destroyed.
        StandardMenus::openUrl = [](const QUrl&) { return true; };
        StandardMenus::localize = [](const QString& key) { return key; };
        StandardMenus::setSystemRootForTesting({});
        Alerts::setPresenterForTesting({});
        TempHomeTest::TearDown();
    }

    // Not static, since the two callbacks count in this fixture. The configuration must therefore
    // not be used after the test has ended.
    Config full()
    {
        return Config{QStringLiteral("OVタヴレル"),
                      QStringLiteral("1.22"),
                      StandardMenus::Help::web(QUrl(QStringLiteral("https://example.invalid/help/"))),
                      StandardMenus::Report::web(QUrl(QStringLiteral("https://example.invalid/contact/?type=bug"))),
                      QUrl(QStringLiteral("https://example.invalid/apps/tavrel/")),
                      [this] { ++m_checks; },
                      [this] { ++m_settings; },
                      std::nullopt};
    }

    static Config minimal()
    {
        return Config{QStringLiteral("OVタヴレル"), QStringLiteral("1.22"), {}, {}, {}, {}, {}, {}};
    }

    // The titles of the items, separators left out.
    static QStringList titles(const QMenu& menu)
    {
        QStringList out;
        for (const QAction* a : menu.actions()) {
            if (!a->isSeparator())
                out << a->text();
        }
        return out;
    }

    // Returns the first item with the title. If there is none, the test is marked as failed and an
    // empty action is returned instead of null, so a caller can go on to trigger() without
    // crashing.
    static QAction* item(const QMenu& menu, const QString& title)
    {
        for (QAction* a : menu.actions()) {
            if (a->text() == title)
                return a;
        }
        ADD_FAILURE() << "no item " << title.toStdString();
        static QAction none;
        return &none;
    }

    QList<QUrl> m_opened;
    QList<AlertContent> m_alerts;
    bool m_openFails = false;
    int m_checks = 0;
    int m_settings = 0;
};
