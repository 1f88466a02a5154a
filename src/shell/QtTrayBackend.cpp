#include "shell/QtTrayBackend.h"

#include <QCursor>
#include <QGuiApplication>
#include <QMenu>
#include <QSystemTrayIcon>

QtTrayBackend::QtTrayBackend() : m_icon(std::make_unique<QSystemTrayIcon>())
{
    QObject::connect(m_icon.get(), &QSystemTrayIcon::activated, m_icon.get(),
                     [this](QSystemTrayIcon::ActivationReason reason) {
                         // The desktop opens the menu on a right click itself; a plain click opens it too.
                         if (reason != QSystemTrayIcon::Trigger || !m_menu)
                             return;
                         m_menu->popup(QCursor::pos());
                     });
}

QtTrayBackend::~QtTrayBackend() = default;

bool QtTrayBackend::isAvailable() const
{
    return QSystemTrayIcon::isSystemTrayAvailable();
}

void QtTrayBackend::setVisible(bool visible)
{
    // Without a tray Qt falls back to the X11 tray's watch, which only X11 can give; elsewhere it
    // shows nothing and only warns on stderr. On X11 the watch shows the icon once a tray appears.
    if (visible && !isAvailable() && QGuiApplication::platformName() != QStringLiteral("xcb"))
        return;
    m_icon->setVisible(visible);
}

void QtTrayBackend::setIcon(const QIcon& icon)
{
    m_icon->setIcon(icon);
}

void QtTrayBackend::setToolTip(const QString& text)
{
    // The X11 tray reads markup in tool tips; a StatusNotifierItem host shows them as they come, so
    // the text is escaped without a rich-text wrapper.
    m_icon->setToolTip(text.toHtmlEscaped());
}

void QtTrayBackend::setMenu(QMenu* menu)
{
    m_menu = menu;
    m_icon->setContextMenu(menu);
}

QRect QtTrayBackend::geometry() const
{
    return m_icon->geometry();
}
