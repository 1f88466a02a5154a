#include "menus/HelpWindow.h"

#include "menus/HelpBrowser.h"
#include "platform/AppBundle.h"
#include "platform/SystemLog.h"
#include "platform/UserDefaults.h"
#include "ui/OnWayland.h"
#include "ui/ScreenFit.h"
#include "ui/ScreenRoom.h"
#include "ui/WindowFront.h"

#include <QApplication>
#include <QDir>
#include <QPointer>
#include <QScreen>
#include <QVBoxLayout>

namespace {

QPointer<HelpWindow> helpWindow;

// The resource by its exact name, else the first HTML resource whose decoded, composed name
// matches, else none.
std::optional<QUrl> bundledPage(const QString& name)
{
    const QDir resources(AppBundle::resourcesPath());
    if (resources.exists(name + QStringLiteral(".html")))
        return QUrl::fromLocalFile(resources.filePath(name + QStringLiteral(".html")));
    const QString wanted = name.normalized(QString::NormalizationForm_C);
    for (const QString& file : resources.entryList({QStringLiteral("*.html")}, QDir::Files, QDir::NoSort)) {
        const QString base = file.chopped(5);
        const QString decoded = QUrl::fromPercentEncoding(base.toUtf8());
        if (decoded.normalized(QString::NormalizationForm_C) == wanted ||
            base.normalized(QString::NormalizationForm_C) == wanted)
            return QUrl::fromLocalFile(resources.filePath(file));
    }
    return std::nullopt;
}

// Where a window of this size opens without a kept frame: its frame, title bar included, in the
// middle of the primary screen.
QPoint centred(QSize size)
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen)
        return {};
    const int titleBar = onWayland() ? 0 : ScreenFit::assumedTitleBar;
    QRect frame(QPoint(), size.grownBy({0, titleBar, 0, 0}));
    frame.moveCenter(screen->availableGeometry().center());
    return frame.topLeft();
}

} // namespace

HelpWindow::HelpWindow(const QUrl& url, const QString& title) : m_browser(new HelpBrowser(url, this))
{
    setWindowTitle(title.isEmpty() ? StandardMenus::L(QStringLiteral("ヘルプ")) : title);
    setMinimumSize(420, 320);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_browser);
    placeInitially();
    m_browser->navigate(url, StandardMenus::HelpLinkPolicy::Navigation::other);
}

void HelpWindow::placeInitially()
{
    if (const std::optional<QRect> saved = UserDefaults::frame(QString::fromLatin1(autosaveName))) {
        resize(fitting(saved->size().expandedTo(minimumSize())));
        move(saved->topLeft());
        return;
    }
    resize(fitting(QSize(760, 680)));
    if (QGuiApplication::primaryScreen())
        move(centred(size()));
}

// No larger than the screen's free room with the title bar, which on Wayland is drawn inside the
// window.
QSize HelpWindow::fitting(QSize size) const
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen)
        return size;
    const QRect room = ScreenRoom::of(*screen);
    const int titleBar = onWayland() ? 0 : ScreenFit::assumedTitleBar;
    return size.boundedTo(QSize(room.width(), room.height() - titleBar)).expandedTo(minimumSize());
}

void HelpWindow::saveFrame()
{
    if (isVisible())
        UserDefaults::setFrame(QString::fromLatin1(autosaveName), QRect(keptPosition(), size()));
}

// On Wayland the window never learns where it lies: the position kept stays, or the one a window
// without a kept frame gets, and only the size is the window's own.
QPoint HelpWindow::keptPosition() const
{
    if (!onWayland())
        return pos();
    if (const std::optional<QRect> kept = UserDefaults::frame(QString::fromLatin1(autosaveName)))
        return kept->topLeft();
    return centred(size());
}

void HelpWindow::moveEvent(QMoveEvent* event)
{
    QWidget::moveEvent(event);
    saveFrame();
}

void HelpWindow::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    saveFrame();
}

QUrl StandardMenus::helpUrl(const QUrl& url)
{
    if (!url.isValid())
        return url;
    for (const QString& item : url.query(QUrl::FullyEncoded).split(QLatin1Char('&'), Qt::SkipEmptyParts)) {
        if (item.section(QLatin1Char('='), 0, 0) == QLatin1String("app"))
            return url;
    }
    QUrl out = url;
    const QString query = url.query(QUrl::FullyEncoded);
    out.setQuery(query.isEmpty() ? QStringLiteral("app=1") : query + QStringLiteral("&app=1"), QUrl::StrictMode);
    return out;
}

QWidget* StandardMenus::makeHelpWindow(const QUrl& url, const QString& title)
{
    return new HelpWindow(url, title);
}

void StandardMenus::openHelp(const Help& help, const QString& title)
{
    std::optional<QUrl> url;
    if (help.kind == Help::Kind::web) {
        url = helpUrl(help.url);
    } else if (!(url = bundledPage(help.name))) {
        QApplication::beep();
        SystemLog::write(QStringLiteral("StandardMenus: %1.html が Resources にありません").arg(help.name));
        return;
    }
    // Made once and kept: a second open shows the window in its state, without loading again.
    if (!helpWindow)
        helpWindow = new HelpWindow(*url, title);
    bringToFront(helpWindow);
}
