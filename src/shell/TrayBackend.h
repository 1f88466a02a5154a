#pragma once

#include <QIcon>
#include <QRect>
#include <QString>

#include <functional>

class QMenu;

// The application's icon in the desktop's system tray (panel). One backend per process; it is
// shown and hidden as the shell decides. Tray icons carry no text, so the shell shows its text as
// the tool tip.
class TrayBackend {
public:
    virtual ~TrayBackend() = default;

    // Whether the desktop has a tray at all; without one the icon is never seen.
    virtual bool isAvailable() const = 0;

    virtual void setVisible(bool visible) = 0;
    virtual void setIcon(const QIcon& icon) = 0;
    // Plain text.
    virtual void setToolTip(const QString& text) = 0;
    // The menu stays the caller's; none removes it.
    virtual void setMenu(QMenu* menu) = 0;
    // Where the icon sits on the screen, in global coordinates; empty when the desktop does not say.
    virtual QRect geometry() const = 0;
};
