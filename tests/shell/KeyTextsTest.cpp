/*
 * Checks the key names in the program's texts from two sides. One test scans the string literals
 * of the source tree for the other desktop's symbols and looks each one up among the keys of the
 * Japanese string table. The other builds the menu, the main window and the settings window,
 * gathers their shortcuts and holds the worded texts against them. The scan reads the sources from
 * disk at run time, so the source tree has to be in place when the test runs.
 */
#include "WindowHarness.h"

#include "model/L.h"
#include "platform/AppBundle.h"
#include "services/LoginItem.h"
#include "services/PushSender.h"
#include "shell/MainMenu.h"
#include "shell/MainWindow.h"
#include "shell/SettingsWindow.h"
#include "update/UpdateChecker.h"

#include <QAbstractButton>
#include <QAction>
#include <QDirIterator>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMenu>
#include <QMenuBar>
#include <QRegularExpression>
#include <QShortcut>
#include <QTest>

namespace {

// The other desktop's key symbols: Command, Option, Control, Shift.
const QRegularExpression foreignKeys(QStringLiteral("[⌘⌥⌃⇧]"));

// A file that cannot be read, or that is not a JSON object, gives an empty table. The caller has
// to check for that, because a loop over an empty table finds no fault.
QHash<QString, QString> stringTable()
{
    QFile file(AppBundle::resourcesPath() + QStringLiteral("/ja.lproj/Localizable.json"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QHash<QString, QString> table;
    const QJsonObject object = QJsonDocument::fromJson(file.readAll()).object();
    for (auto it = object.begin(); it != object.end(); ++it)
        table.insert(it.key(), it.value().toString());
    return table;
}

// Each quoted piece of the program's sources that holds one of those symbols, with where it is.
QList<std::pair<QString, QString>> foreignKeyLiterals()
{
    // Matches a quote, then plain characters or a backslash with the character after it, up to the
    // closing quote, so an escaped quote does not end the piece. The capture leaves the outer
    // quotes out.
    const QRegularExpression literal(QStringLiteral(R"re("((?:[^"\\]|\\.)*)")re"));
    QList<std::pair<QString, QString>> found;
    // The path is fixed when the test is compiled: two folders up from the test's own, then src
    // with its subfolders.
    QDirIterator files(QStringLiteral(QT_TESTCASE_SOURCEDIR "/../../src"),
                       {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        QFile file(files.next());
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
        for (qsizetype n = 0; n < lines.size(); ++n) {
            // Each line is searched alone, so a text split over several adjacent literals is found
            // as several pieces.
            for (const QRegularExpressionMatch& m : literal.globalMatch(lines[n])) {
                QString text = m.captured(1);
                // The source spells a line break as a backslash and an n, while the table's keys
                // hold the real character after JSON parsing.
                text.replace(QStringLiteral("\\n"), QStringLiteral("\n"));
                // The place is the last folder, the file and the line counted from 1: n = 11 in
                // shell/MainMenu.cpp is reported as shell/MainMenu.cpp:12.
                if (text.contains(foreignKeys))
                    found.append({text, file.fileName().section(QLatin1Char('/'), -2) + QLatin1Char(':') +
                                            QString::number(n + 1)});
            }
        }
    }
    return found;
}

// The name of a key as the badges write it ("Ctrl+1"), arrows as the arrows printed on the keys.
QString badgeText(const QKeySequence& key)
{
    // Ctrl+Alt+Up, for example, becomes Ctrl+Alt+↑.
    QString text = key.toString(QKeySequence::NativeText);
    text.replace(QStringLiteral("Up"), QStringLiteral("↑"));
    text.replace(QStringLiteral("Down"), QStringLiteral("↓"));
    return text;
}

class KeyTextsTest : public WindowHarness {
protected:
    void TearDown() override
    {
        // The windows go before the menu whose bar the main window was given, and before the
        // harness that holds their model.
        m_host.reset();
        m_window.reset();
        m_menu.reset();
        WindowHarness::TearDown();
    }

    // Every shortcut the main window with its menu and the settings window answer.
    QList<QKeySequence> shortcuts()
    {
        // One preset is needed so that there is a menu item to carry Alt+1.
        UserPreset preset;
        preset.name = QStringLiteral("会議");
        preset.icon = QStringLiteral("coffee");
        preset.spec.durationKey = QStringLiteral("1");
        model().setPresets({preset}, nullptr, QString());
        m_menu = std::make_unique<MainMenu>(model(), MainMenu::Hooks{[] {}});
        m_menu->rebuildPresetMenu();
        MainWindow::Options options(screens(m_notifier));
        options.hooks.trayAvailable = [] { return true; };
        m_window = std::make_unique<MainWindow>(model(), options);
        m_window->setMenuBar(m_menu->menuBar());
        m_host = std::make_unique<SettingsWindowHost>(
            model(), SettingsWindow::Options{{m_login, m_push, m_notifier, m_checker, m_apps}, false});
        // Chosen before the settings window is made, because findChildren below sees only what has
        // been built.
        model().setSettingsTab(SettingsTab::presets);
        QList<QKeySequence> keys;
        for (QWidget* window :
             {static_cast<QWidget*>(m_window.get()), static_cast<QWidget*>(&m_host->makeSettingsWindow())}) {
            // Shortcuts sit in three kinds of object: actions, buttons and QShortcut. A button
            // without one adds an empty sequence, which matches none of the expected keys.
            for (const QAction* action : window->findChildren<QAction*>())
                keys << action->shortcuts();
            for (const QAbstractButton* button : window->findChildren<QAbstractButton*>())
                keys << button->shortcut();
            for (const QShortcut* shortcut : window->findChildren<QShortcut*>())
                keys << shortcut->keys();
        }
        return keys;
    }

    LoginItem m_login;
    PushSender m_push;
    UpdateChecker m_checker;
    std::unique_ptr<MainMenu> m_menu;
    std::unique_ptr<MainWindow> m_window;
    std::unique_ptr<SettingsWindowHost> m_host;
};

} // namespace

// A text the program writes with the other desktop's key symbols is a key of the application
// folder's table, which words it with this desktop's keys; the table itself names no such symbol.
TEST_F(KeyTextsTest, NoTextTheUserReadsNamesTheOtherDesktopsKeys)
{
    const QHash<QString, QString> table = stringTable();
    ASSERT_FALSE(table.isEmpty());
    for (auto it = table.begin(); it != table.end(); ++it)
        EXPECT_FALSE(it.value().contains(foreignKeys)) << it.value().toStdString();
    const auto literals = foreignKeyLiterals();
    EXPECT_FALSE(literals.isEmpty()) << "the scan found the sources";
    for (const auto& [text, place] : literals) {
        // A piece only has to occur inside a key, not equal it, since a long text may reach the
        // scan in parts.
        const bool looked = std::any_of(table.keyBegin(), table.keyEnd(),
                                        [&text = text](const QString& key) { return key.contains(text); });
        EXPECT_TRUE(looked) << place.toStdString() << " writes " << text.toStdString();
    }
}

// Every text that names a key names it as the badges do, and the application answers that key.
TEST_F(KeyTextsTest, EveryKeyATextNamesIsAShortcutHere)
{
    makeModel();
    const QList<QKeySequence> answered = shortcuts();
    // Each text goes through L as the program's own do. The key with ⌥⌘↑, for example, has to come
    // back worded with Ctrl+Alt+↑, and that key has to be among the gathered shortcuts.
    const struct {
        QString text;
        QKeySequence key;
    } texts[] = {
        {L(QStringLiteral("⌘%@ でも選べます"), QStringLiteral("1")), QKeySequence(Qt::CTRL | Qt::Key_1)},
        {L(QStringLiteral("設定（⌘,）")), QKeySequence(Qt::CTRL | Qt::Key_Comma)},
        {L(QStringLiteral("あとで許可するときは、「設定…」（⌘,）の「一般」から同じことができます。")),
         QKeySequence(Qt::CTRL | Qt::Key_Comma)},
        {L(QStringLiteral(
               "%@\nクリックするとすぐ始まります（⌥%@。キーはメニューバーの「プリセット」メニューが受ける）"),
           QStringLiteral("会議"), QStringLiteral("1")),
         QKeySequence(Qt::ALT | Qt::Key_1)},
        {L(QStringLiteral("クリックするとすぐ始まります · ⌥1〜")), QKeySequence(Qt::ALT | Qt::Key_1)},
        {L(QStringLiteral("ドラッグでも並べ替えられます（上から ⌥1〜）")), QKeySequence(Qt::ALT | Qt::Key_1)},
        {L(QStringLiteral("1つ上へ（⌥⌘↑）")), QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_Up)},
        {L(QStringLiteral("1つ下へ（⌥⌘↓）")), QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_Down)},
        {L(QStringLiteral("変更はその場で保存します（⌘Z で戻せます）")), QKeySequence(Qt::CTRL | Qt::Key_Z)},
    };
    for (const auto& t : texts) {
        SCOPED_TRACE(t.text.toStdString());
        EXPECT_TRUE(t.text.contains(badgeText(t.key))) << badgeText(t.key).toStdString();
        EXPECT_TRUE(answered.contains(t.key));
    }
}
