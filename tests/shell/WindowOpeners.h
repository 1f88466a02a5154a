/*
 * Builds each window on top of a test fixture, shows it, and hands back a plain pointer to the
 * widget that a test can measure. A test takes the entries of cases(), calls makeModel(), then
 * runs an entry's opener on itself. Most openers park what they made in a unique_ptr member, so
 * the returned pointer is borrowed and dies when that member is replaced or closeAll() runs.
 */
#pragma once

#include "graphs/GraphWindows.h"
#include "menus/StandardMenus.h"
#include "services/LoginItem.h"
#include "services/PushSender.h"
#include "shell/MainMenu.h"
#include "shell/MainWindow.h"
#include "shell/SettingsWindow.h"
#include "ui/Alerts.h"
#include "update/UpdateChecker.h"
#include "updatewindow/UpdateModel.h"
#include "updatewindow/UpdateWindow.h"

#include <QMessageBox>
#include <QUuid>

#include <functional>
#include <memory>
#include <ostream>

// Every kind of window the application opens, each shown as the application shows it, on top of a
// window harness (`Harness`, a WindowHarness). makeModel() comes first.
template <class Harness> class WindowOpeners : public Harness {
public:
    // Member functions and lambdas both fit this std::function, since each takes the fixture as
    // its first argument. GoogleTest finds PrintTo by argument-dependent lookup and prints the
    // name instead of the raw bytes.
    struct Case {
        const char* name;
        std::function<QWidget*(WindowOpeners&)> show;
        friend void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }
    };

    // Eight copies of 22 characters make 176 with no space among them, so breaking at spaces
    // cannot shorten the line.
    static QString longTitle() { return QStringLiteral("とても長い名前のアプリケーションが終わるまで").repeated(8); }

    // The windows, a graph and the boxes with a title far wider than the screen.
    static std::vector<Case> cases()
    {
        return {
            {"mainWindow", &WindowOpeners::mainWindow},
            {"settingsWindow", &WindowOpeners::settingsWindow},
            {"graphWindowWithALongTitle", &WindowOpeners::graphWindow},
            {"helpWindow", &WindowOpeners::helpWindow},
            {"releaseNotes", [](WindowOpeners& t) { return t.own(StandardMenus::makeReleaseNotesWindow({})); }},
            {"updateWindow", &WindowOpeners::updateWindow},
            {"aboutBoxOfALongName",
             [](WindowOpeners& t) { return t.box(StandardMenus::aboutBox(longTitle(), QStringLiteral("1.22"))); }},
            {"messageBoxWithALongTitle",
             [](WindowOpeners& t) {
                 // The long title is the last field; the text, details and buttons stay short, so
                 // the title alone strains the width.
                 return t.box(Alerts::messageBox({QStringLiteral("削除しますか？"),
                                                  QStringLiteral("取り消せません。"),
                                                  {QStringLiteral("キャンセル"), QStringLiteral("削除")},
                                                  0,
                                                  false,
                                                  longTitle()}));
             }},
        };
    }

    QWidget* mainWindow()
    {
        MainWindow::Options options(this->screens(this->m_notifier));
        // An empty hook means that a quit request reaching it does not end the test process.
        options.hooks.quit = [] {};
        m_main = std::make_unique<MainWindow>(this->model(), options);
        m_menu = std::make_unique<MainMenu>(this->model(), MainMenu::Hooks{});
        m_main->setMenuBar(m_menu->menuBar());
        // The position is restored before the window is shown, so it does not appear in one place
        // and jump to another.
        m_main->placement().restore();
        m_main->showWindow();
        return m_main.get();
    }
    QWidget* settingsWindow()
    {
        m_settings = std::make_unique<SettingsWindowHost>(
            this->model(),
            SettingsWindow::Options{{m_login, m_push, this->m_notifier, m_checker, this->m_apps}, std::nullopt});
        m_settings->showSettings();
        return m_settings->window();
    }
    QWidget* graphWindow()
    {
        const QUuid id = QUuid::createUuid();
        this->m_samples->begin(id);
        GraphWindows::show(*this->m_samples, id, longTitle());
        return GraphWindows::makeWindow(*this->m_samples, id, QString());
    }
    QWidget* helpWindow()
    {
        // The page is written first, so the address names a file that exists when the window is
        // built.
        this->writeFile(this->home() + QStringLiteral("/page.html"), "<p>help</p>");
        return own(StandardMenus::makeHelpWindow(QUrl::fromLocalFile(this->home() + QStringLiteral("/page.html")), {}));
    }
    QWidget* updateWindow()
    {
        // The model starts in the failed phase, so the error text is there without running an
        // update check.
        auto* model = new UpdateModel(UpdateServices::withSystemDefaults({}), QStringLiteral("OV Tavrel"),
                                      QStringLiteral("1.22"), {}, std::nullopt,
                                      UpdateModel::Phase::failed(QStringLiteral("失敗"), QStringLiteral("理由")));
        return own(UpdateWindow::makeWindow(model));
    }
    QWidget* own(QWidget* window)
    {
        // Taking a new window destroys the one held before, so an earlier result of own() must not
        // be used after this.
        m_own.reset(window);
        m_own->show();
        return window;
    }
    QWidget* box(std::unique_ptr<QMessageBox> made)
    {
        m_box = std::move(made);
        // show() returns at once, where exec() would block the test until somebody pressed a
        // button.
        m_box->show();
        return m_box.get();
    }

protected:
    void closeAll()
    {
        // The main window goes before the menu object whose bar it was given.
        m_box.reset();
        m_own.reset();
        m_settings.reset();
        m_main.reset();
        m_menu.reset();
    }

    // The services come before the windows that receive them: members are destroyed in reverse
    // order, so the windows go first.
    LoginItem m_login;
    PushSender m_push;
    UpdateChecker m_checker;
    std::unique_ptr<MainWindow> m_main;
    std::unique_ptr<MainMenu> m_menu;
    std::unique_ptr<SettingsWindowHost> m_settings;
    std::unique_ptr<QMessageBox> m_box;
    std::unique_ptr<QWidget> m_own;
};
