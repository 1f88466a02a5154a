#pragma once

#include <QObject>
#include <QSize>

class QWidget;

// Gives a window whose size the user may change the size of its content, around which come the
// window's own margins: the title bar the application draws on Wayland lies in them, and would
// otherwise take its height from the content.
class ContentSize : public QObject {
    Q_OBJECT

public:
    static void set(QWidget& window, QSize content);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    ContentSize(QWidget& window, QSize content);

    QSize m_content;
};
