#pragma once

#include "shell/TrayBackend.h"

#include <QPointer>

#include <memory>

class QSystemTrayIcon;

// The tray through Qt: a StatusNotifierItem where the desktop has a host for it, else the X11
// system tray. A click on the icon opens its menu, as a right click does.
class QtTrayBackend : public TrayBackend {
public:
    QtTrayBackend();
    ~QtTrayBackend() override;
    QtTrayBackend(const QtTrayBackend&) = delete;
    QtTrayBackend& operator=(const QtTrayBackend&) = delete;

    bool isAvailable() const override;
    void setVisible(bool visible) override;
    void setIcon(const QIcon& icon) override;
    void setToolTip(const QString& text) override;
    void setMenu(QMenu* menu) override;
    QRect geometry() const override;

private:
    std::unique_ptr<QSystemTrayIcon> m_icon;
    QPointer<QMenu> m_menu;
};
