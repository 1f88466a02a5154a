#include "selftest/SelfTestWindow.h"

#include "selftest/SelfTestView.h"
#include "ui/ScreenFit.h"

#include <QVBoxLayout>
#include <QWidget>

namespace SelfTestWindow {

QWidget* open(SelfTestState& state)
{
    // Openbox gives every window a close button whatever the hints say; the drawn title bar offers
    // the same pair.
    auto* window = new QWidget(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                                            Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    window->setWindowTitle(QStringLiteral("OVタヴレル 自己テスト"));
    // Closed, it is only hidden: the application ends when the self-test does, with its status.
    window->setAttribute(Qt::WA_QuitOnClose, false);
    auto* layout = new QVBoxLayout(window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new SelfTestView(state));
    window->setFixedSize(SelfTestView::viewWidth, SelfTestView::viewHeight);
    // Centred with its title bar, and kept inside the screen's free room once framed.
    (new ScreenFit(*window))->centre();
    window->show();
    window->raise();
    return window;
}

} // namespace SelfTestWindow
