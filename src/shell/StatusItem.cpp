#include "shell/StatusItem.h"

#include "engine/AppModel.h"
#include "model/AppInfo.h"
#include "model/Fmt.h"
#include "model/L.h"
#include "model/Snapshot.h"
#include "model/TestHooks.h"
#include "services/SystemWatch.h"
#include "shell/MaskIcon.h"
#include "shell/TrayBackend.h"
#include "ui/AppearanceState.h"
#include "update/UpdateChecker.h"

#include <QGuiApplication>
#include <QMenu>
#include <QPixmap>
#include <QScreen>

#include <cstdio>

namespace {

void call(const std::function<void()>& hook)
{
    if (hook)
        hook();
}

} // namespace

StatusItem::StatusItem(AppModel& model, std::unique_ptr<TrayBackend> backend, Hooks hooks, SystemWatch& watch,
                       UpdateChecker& updates)
    : m_model(model), m_backend(std::move(backend)), m_hooks(std::move(hooks)),
      m_statusMenu(model, watch, updates, StatusMenu::Hooks{m_hooks.showWindow, m_hooks.showSettings, m_hooks.quit})
{
}

StatusItem::~StatusItem()
{
    m_backend->setMenu(nullptr);
    delete m_menu.data();
}

bool StatusItem::trayAvailable() const
{
    return m_backend->isAvailable();
}

void StatusItem::updateStatusItem()
{
    if (m_model.phase() == Phase::running || m_model.settings().closeAction == CloseAction::menubar) {
        ensureStatusItem();
    } else {
        removeStatusItem();
        // Without an item the application must still be reachable.
        const bool visible = m_hooks.windowVisible && m_hooks.windowVisible();
        if (!visible && !Snapshot::isRequested() && !SelfTest::isRequested())
            call(m_hooks.showWindow);
    }
    refreshTitles();
}

void StatusItem::ensureStatusItem()
{
    if (m_present)
        return;
    m_present = true;
    m_menu = new QMenu();
    QObject::connect(m_menu, &QMenu::aboutToShow, m_menu, [this] { menuNeedsUpdate(); });
    m_backend->setMenu(m_menu);
    // The tray shows no icon without an image, so it gets one before it is shown.
    refreshIcon();
    m_backend->setVisible(true);
}

void StatusItem::removeStatusItem()
{
    if (m_present) {
        m_backend->setVisible(false);
        m_backend->setMenu(nullptr);
    }
    // The menu may be the one whose item ended the run: it goes once its signal has returned.
    if (m_menu)
        m_menu->deleteLater();
    m_menu = nullptr;
    m_present = false;
    m_iconKind.reset();
    m_title.reset();
}

void StatusItem::menuNeedsUpdate()
{
    if (m_menu)
        m_statusMenu.rebuildStatusMenu(m_menu);
}

QString StatusItem::windowTitle()
{
    const QString name = AppInfo::name();
    if (m_model.phase() != Phase::running)
        return name;
    switch (m_model.mode()) {
    case GuardMode::timer:
        return fillPlaceholders(lookUpOnce(m_remainingWords, QStringLiteral("残り %@ — %@")),
                                {Fmt::hms(m_model.remaining()), name});
    case GuardMode::infinite:
        return fillPlaceholders(lookUpOnce(m_elapsedWords, QStringLiteral("%@ 経過 — %@")),
                                {Fmt::hms(m_model.elapsed()), name});
    case GuardMode::watch:
        return L(QStringLiteral("%@ 監視中 — %@"), m_model.runLabel(), name);
    }
    return name;
}

QString StatusItem::statusTitle() const
{
    if (m_model.phase() != Phase::running)
        return {};
    if (m_model.mode() == GuardMode::timer)
        return Fmt::barRemaining(m_model.remaining());
    return Fmt::barElapsed(m_model.elapsed());
}

// Inline: with the window hidden these two are all the tick does here.
inline StatusItem::StatusStep StatusItem::statusStep() const
{
    if (m_model.phase() != Phase::running)
        return {StatusStep::Kind::none, 0};
    if (m_model.mode() == GuardMode::timer)
        return {StatusStep::Kind::remaining, Fmt::barRemainingStep(m_model.remaining())};
    return {StatusStep::Kind::elapsed, Fmt::barElapsedStep(m_model.elapsed())};
}

inline StatusItem::IconKind StatusItem::iconKind() const
{
    if (m_model.phase() != Phase::running)
        return IconKind::coffee;
    if (m_model.isWaiting())
        return IconKind::waiting;
    return m_model.paused() ? IconKind::pause : IconKind::coffee;
}

QString StatusItem::iconName(IconKind kind)
{
    switch (kind) {
    case IconKind::waiting:
        return QStringLiteral("hourglass_empty");
    case IconKind::pause:
        return QStringLiteral("pause");
    case IconKind::coffee:
        break;
    }
    return QStringLiteral("coffee");
}

void StatusItem::refreshIcon()
{
    const IconKind kind = iconKind();
    if (m_iconKind == kind)
        return;
    const QString name = iconName(kind);
    // The icon sits on the panel, which keeps the desktop's colours when the application is dark.
    const QColor color = AppearanceState::shared().desktopPalette().color(QPalette::WindowText);
    const std::optional<QIcon> image = MaskIcon::glyph(name, color);
    const QIcon icon = image ? *image : QGuiApplication::windowIcon();
    m_backend->setIcon(icon);
    m_icon = icon;
    m_iconKind = kind;
    m_iconChanged = true;
}

void StatusItem::refreshTitles()
{
    // With the window hidden and no item on the panel, nobody would see the texts.
    const bool windowTitled = windowTakesTitle();
    if (!windowTitled && !m_present)
        return;
    if (windowTitled)
        refreshWindowTitle(windowTitle());
    if (!m_present)
        return;
    refreshIcon();
    // The text moves once a minute, mostly: it is made only when what it shows has moved.
    const StatusStep step = statusStep();
    if (m_title && m_titleStep == step && !m_iconChanged)
        return;
    m_titleStep = step;
    const QString status = statusTitle();
    const QString title = status.isEmpty() ? QString() : QStringLiteral(" ") + status;
    if (m_title && *m_title == title && !m_iconChanged)
        return;
    m_title = title;
    m_iconChanged = false;
    m_backend->setToolTip(status.isEmpty() ? AppInfo::name() : status);
}

// A hidden window's title costs a round trip to the display server every second and is seen by nobody.
bool StatusItem::windowTakesTitle() const
{
    const auto& shown = m_hooks.windowShown ? m_hooks.windowShown : m_hooks.windowVisible;
    return m_hooks.setWindowTitle && (!shown || shown());
}

void StatusItem::refreshWindowTitle(const QString& title)
{
    if (m_windowTitle == title)
        return;
    m_windowTitle = title;
    m_hooks.setWindowTitle(title);
}

void StatusItem::ensureStatusItemForSnapshot()
{
    ensureStatusItem();
    refreshTitles();
}

// The image is the icon as we draw it for the tray, at the screen's pixel ratio.
QString StatusItem::snapshotStatusItem(const QString& path)
{
    refreshTitles();
    QString line = QStringLiteral("status item: none");
    if (m_present && !m_icon.isNull()) {
        const QScreen* screen = QGuiApplication::primaryScreen();
        const qreal ratio = screen ? screen->devicePixelRatio() : 1;
        const QPixmap image = m_icon.pixmap(QSize(iconPoints, iconPoints), ratio);
        const QString size = QStringLiteral("%1x%2").arg(image.width()).arg(image.height());
        line = QStringLiteral("status item: ") + path + QLatin1Char(' ') +
               (image.save(path, "PNG") ? size : QStringLiteral("failed")) + QStringLiteral(" title=") +
               m_title.value_or(QString());
    }
    std::fputs((line + QLatin1Char('\n')).toUtf8().constData(), stdout);
    std::fflush(stdout);
    return line;
}

std::unique_ptr<QMenu> StatusItem::selfTestStatusMenu()
{
    auto menu = std::make_unique<QMenu>();
    m_statusMenu.rebuildStatusMenu(menu.get());
    return menu;
}

StatusItem::Status StatusItem::selfTestStatus() const
{
    return {m_present, m_iconKind ? iconName(*m_iconKind) : QString(),
            m_present ? m_title.value_or(QString()) : QString()};
}

QMenu* StatusItem::selfTestPresetMenu()
{
    return m_hooks.presetMenu ? m_hooks.presetMenu() : nullptr;
}
