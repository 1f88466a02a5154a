#pragma once

#include "platform/IdleSource.h"

#include <QByteArray>

// The X server's idle time through its screen saver extension. The display opens on first use
// and stays open; a server without the extension (or none) tells nothing.
class X11IdleSource : public IdleSource {
public:
    explicit X11IdleSource(QByteArray displayName = {}); // empty: $DISPLAY
    ~X11IdleSource() override;
    X11IdleSource(const X11IdleSource&) = delete;
    X11IdleSource& operator=(const X11IdleSource&) = delete;

    std::optional<double> seconds() override;
    // The display opens and has the extension.
    bool available();

private:
    bool open();

    QByteArray m_displayName;
    void* m_display = nullptr; // Display*, kept out of this header
    bool m_tried = false;
    bool m_usable = false;
};
