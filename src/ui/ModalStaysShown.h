#pragma once

#include <QObject>
#include <QPointer>

class QWidget;

// A box or a sheet blocks the windows behind it, so it must never be put away on its own: a
// window manager that minimises it anyway (openbox does, whatever the hints say, and takes the
// window it blocks along) would leave the application without a window that takes a click or a
// key, and no taskbar to bring it back. Such a window is shown again at once, above its owner.
class ModalStaysShown : public QObject {
    Q_OBJECT

public:
    // Every box and sheet of the application, as it is shown.
    static void watchApplication();
    static bool isWatched(const QWidget& window);

    explicit ModalStaysShown(QWidget& window);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void comeBack();

    QPointer<QWidget> m_window;
};
