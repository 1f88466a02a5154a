/*
 * Follows the release notes from text to window. The text is parsed into heading, lead and item
 * lines, the notes file in a resource folder is loaded into the same kind of list, a view turns
 * each list into labels, and the help menu opens the window that shows them. A file that cannot be
 * read gives a single lead line with a message, so callers have something to show. The appearance
 * and the list of top-level widgets belong to the whole process, which is why the tests that
 * switch to dark end by setting light again.
 */
#include "MenusTest.h"

#include "menus/StandardReleaseNotesView.h"
#include "platform/AppBundle.h"
#include "ui/AppearanceState.h"
#include "ui/WidgetShots.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QTemporaryDir>

namespace {

using NoteLine = StandardMenus::NoteLine;
using ReleaseNotesTest = MenusTest;

TEST_F(ReleaseNotesTest, ParseKeepsWhatTheWindowShows)
{
    struct Case {
        const char* name;
        QString text;
        QList<NoteLine> expected;
    };
    // A mark counts at the start of a line and together with its blank: "- 項目" is an item, while
    // "-y" and the indented "  - z" stay lead lines with their text untouched. In the first case
    // six lines go in and three come out, because the title, the quote and the empty line yield
    // nothing.
    const QList<Case> cases{
        {"title, quote, heading, item, lead",
         "# 改定履歴\n> 注\n\n## 1.22\n本文\n- 項目\n",
         {NoteLine::heading("1.22"), NoteLine::lead("本文"), NoteLine::item("項目")}},
        {"comment on one line skips only that line", "<!-- a -->\nb\n", {NoteLine::lead("b")}},
        {"comment over lines ends with its -->", "<!-- a\nb\nc -->\nd\n", {NoteLine::lead("d")}},
        {"marks without their blank are lead lines",
         "##x\n-y\n  - z\n",
         {NoteLine::lead("##x"), NoteLine::lead("-y"), NoteLine::lead("  - z")}},
        {"CRLF reads like LF",
         "## 1.22\r\n- 項目\r\n本文\r\n",
         {NoteLine::heading("1.22"), NoteLine::item("項目"), NoteLine::lead("本文")}},
        {"lines are not trimmed", "  本文  \n", {NoteLine::lead("  本文  ")}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(StandardMenus::parseReleaseNotes(c.text), c.expected) << c.name;
}

TEST_F(ReleaseNotesTest, LoadReadsTheResourceOrSaysItCannot)
{
    QTemporaryDir resources;
    const QList<NoteLine> unreadable{NoteLine::lead(QStringLiteral("改定履歴を読み込めませんでした。"))};
    // The folder is still empty here, so this is the case of a missing file.
    EXPECT_EQ(StandardMenus::loadReleaseNotes(resources.path()), unreadable);

    // The bytes FF and FE never occur in UTF-8. One bad line makes the whole file unreadable here,
    // although its heading line is fine.
    writeFile(resources.path() + QStringLiteral("/改定履歴.md"), QByteArray("## 1.0\n- \xff\xfe\n"));
    EXPECT_EQ(StandardMenus::loadReleaseNotes(resources.path()), unreadable);

    writeFile(resources.path() + QStringLiteral("/改定履歴.md"), "## 1.0\n- 最初\n");
    EXPECT_EQ(StandardMenus::loadReleaseNotes(resources.path()),
              (QList<NoteLine>{NoteLine::heading("1.0"), NoteLine::item("最初")}));
}

TEST_F(ReleaseNotesTest, ApplicationFolderHoldsReadableNotes)
{
    const QList<NoteLine> lines = StandardMenus::loadReleaseNotes();
    ASSERT_FALSE(lines.isEmpty());
    // The failure message is itself a list of one line, so the check for an empty list cannot tell
    // it from real notes; the text has to be compared as well.
    EXPECT_NE(lines.first().text, QStringLiteral("改定履歴を読み込めませんでした。"));
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const NoteLine& l) {
        return l.kind == NoteLine::Kind::heading && l.text.contains(QStringLiteral("1.22"));
    }));
}

TEST_F(ReleaseNotesTest, ViewColoursFollowThePaletteAndAppearance)
{
    StandardMenus::Palette palette;
    StandardReleaseNotesView view(palette, {NoteLine::heading("1.22"), NoteLine::item("項目"), NoteLine::lead("本文")});
    const QList<QLabel*> labels = view.widget()->findChildren<QLabel*>();
    // An item makes two labels, its bullet and its text, so three lines give 1 + 2 + 1 = 4. The
    // checks below index by this order, hence the assertion.
    ASSERT_EQ(labels.size(), 4); // heading, bullet, item, lead
    EXPECT_EQ(labels[0]->font().pixelSize(), 16);
    EXPECT_EQ(labels[1]->text(), QStringLiteral("・"));
    EXPECT_EQ(labels[3]->font().pixelSize(), 13);
    EXPECT_EQ(labels[0]->palette().color(QPalette::WindowText), QColor(0x1D, 0x23, 0x29));
    EXPECT_TRUE(labels[2]->textInteractionFlags() & Qt::TextSelectableByMouse);

    AppearanceState::shared().setAppearance(Appearance::dark);
    // The same label pointers are read again: a change of appearance has to recolour the existing
    // labels, not wait for a new view.
    EXPECT_EQ(labels[0]->palette().color(QPalette::WindowText), QColor(0xE8, 0xEA, 0xED));
    EXPECT_EQ(view.palette().color(QPalette::Window), QColor(0x1F, 0x22, 0x26));
    AppearanceState::shared().setAppearance(Appearance::light);
}

TEST_F(ReleaseNotesTest, TheMenusWindowIsMadeOnceAndKept)
{
    const std::unique_ptr<QMenu> menu(StandardMenus::helpMenuItem(minimal()));
    item(*menu, QStringLiteral("改定履歴"))->trigger();
    QWidget* shown = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w->isVisible() && w->windowTitle() == QStringLiteral("改定履歴"))
            shown = w;
    }
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->size(), QSize(560, 520));
    shown->close();
    // Closing must hide the window without deleting it, since the second trigger has to bring back
    // the same widget.
    item(*menu, QStringLiteral("改定履歴"))->trigger();
    int count = 0;
    // Hidden windows are counted too, so a second window made beside a closed first one would give
    // 2.
    for (QWidget* w : QApplication::topLevelWidgets())
        count += w->windowTitle() == QStringLiteral("改定履歴") ? 1 : 0;
    EXPECT_EQ(count, 1);
    EXPECT_TRUE(shown->isVisible());
}

TEST_F(ReleaseNotesTest, WindowRendersLightAndDark)
{
    for (const Appearance appearance : {Appearance::light, Appearance::dark}) {
        AppearanceState::shared().setAppearance(appearance);
        const std::unique_ptr<QWidget> window(StandardMenus::makeReleaseNotesWindow(full()));
        EXPECT_EQ(window->windowTitle(), QStringLiteral("改定履歴"));
        EXPECT_FALSE(window->windowFlags() & Qt::WindowMinimizeButtonHint);
        const QImage image =
            WidgetShots::grab(window.get(), appearance == Appearance::dark ? QStringLiteral("release-notes-dark")
                                                                           : QStringLiteral("release-notes-light"));
        // The image is measured in device pixels: at a ratio of 2 the expected size is 1120 by
        // 1040.
        EXPECT_EQ(image.size(), QSize(560, 520) * image.devicePixelRatio());
        const QColor ground = appearance == Appearance::dark ? QColor(0x1F, 0x22, 0x26) : QColor(Qt::white);
        // Inside the focus ring along the edge: the view has the focus for its scrolling keys.
        EXPECT_EQ(image.pixelColor(8, 8), ground);
    }
    AppearanceState::shared().setAppearance(Appearance::light);
}

} // namespace
