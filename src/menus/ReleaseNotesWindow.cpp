/*
 * Builds the release notes window and keeps one instance for the menu to show. The lines are
 * loaded while the window is built, so reopening it does not read the file again.
 */
#include "menus/StandardMenus.h"

#include "menus/StandardReleaseNotesView.h"
#include "ui/ContentSize.h"
#include "ui/WindowFront.h"

#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QVBoxLayout>

namespace {

// Becomes null when the window is destroyed, and the next request then builds a new one.
QPointer<QWidget> notesWindow;

} // namespace

QWidget* StandardMenus::makeReleaseNotesWindow(const Config& config)
{
    // Titled, closable and resizable; not minimisable.
    auto* window = new QWidget(nullptr, Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                                            Qt::WindowMaximizeButtonHint | Qt::CustomizeWindowHint);
    window->setWindowTitle(L(QStringLiteral("改定履歴")));
    auto* layout = new QVBoxLayout(window);
    layout->setContentsMargins(0, 0, 0, 0);
    // Created without a parent; adding it to the layout makes the window its owner.
    auto* view = new StandardReleaseNotesView(config.palette.value_or(Palette{}), loadReleaseNotes());
    layout->addWidget(view);
    ContentSize::set(*window, QSize(560, 520));
    // Centres the size without the title bar; with no screen the position is left unset.
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect frame(QPoint(), window->size());
        frame.moveCenter(screen->availableGeometry().center());
        window->move(frame.topLeft());
    }
    return window;
}

void StandardMenus::showReleaseNotes(const Config& config)
{
    // Made once and kept; shown again with the lines read when it was made.
    if (!notesWindow)
        notesWindow = makeReleaseNotesWindow(config);
    bringToFront(notesWindow);
}
