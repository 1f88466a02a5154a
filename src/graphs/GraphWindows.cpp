#include "graphs/GraphWindows.h"

#include "graphs/GraphHost.h"
#include "model/L.h"
#include "ui/ScreenFit.h"
#include "ui/ScrollColumn.h"
#include "ui/Theme.h"
#include "ui/Themed.h"
#include "ui/WindowFront.h"

#include <QHash>
#include <QVBoxLayout>
#include <QWidget>

namespace {

QHash<QUuid, QWidget*>& windows()
{
    static QHash<QUuid, QWidget*> table;
    return table;
}

void centre(QWidget* window)
{
    if (auto* fit = window->findChild<ScreenFit*>(QString(), Qt::FindDirectChildrenOnly))
        fit->centre();
}

} // namespace

namespace GraphWindows {

QWidget* makeWindow(SampleRecorder& recorder, const QUuid& id, const QString& title)
{
    if (QWidget* existing = windows().value(id))
        return existing;
    // Titled, closable and minimisable, not resizable; closing hides it.
    auto* window = new QWidget(nullptr, Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                                            Qt::WindowMinimizeButtonHint | Qt::CustomizeWindowHint);
    window->setAttribute(Qt::WA_DeleteOnClose, false);
    window->setWindowTitle(L(QStringLiteral("グラフ")));
    window->setAutoFillBackground(true);
    Themed::setColor(window, QPalette::Window, Theme::groundNS());
    auto* layout = new QVBoxLayout(window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    // A graph taller than the screen's free room scrolls inside the window.
    auto* fit = new ScreenFit(*window);
    auto* scroll = new ScrollColumn(new GraphHost(recorder, id, title));
    scroll->setHeightLimit([fit] { return fit->room(); });
    layout->addWidget(scroll);
    layout->activate();
    centre(window);
    windows().insert(id, window);
    return window;
}

void show(SampleRecorder& recorder, const QUuid& id, const QString& title)
{
    const bool made = !windows().contains(id);
    QWidget* window = makeWindow(recorder, id, title);
    bringToFront(window);
    // A stored run is read as the window comes on screen, which sets its height: centred again
    // with it.
    if (made)
        centre(window);
}

qsizetype count()
{
    return windows().size();
}

} // namespace GraphWindows
