#pragma once

#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>
#include <QWindow>

#include <functional>

// A modal message box as it came on screen: what it was transient for.
struct ShownBox {
    bool shown = false;
    QPointer<QWindow> transientParent;
};

// Runs `open`, which shows a message box modally, and dismisses the box once it is on screen.
inline ShownBox dismissShownBox(const std::function<void()>& open)
{
    ShownBox seen;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &poll, [&seen] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || !box->isVisible() || !box->windowHandle())
            return;
        seen.shown = true;
        seen.transientParent = box->windowHandle()->transientParent();
        box->done(0);
    });
    poll.start(10);
    open();
    return seen;
}
