/*
 * Wraps the update view in a fixed-size top-level window that owns the model. The model asks for
 * closing through onClose, and both that and the title bar's button end in closeEvent().
 */
#include "updatewindow/UpdateWindowFrame.h"

#include "updatewindow/UpdateView.h"

#include <QCloseEvent>
#include <QPointer>
#include <QVBoxLayout>

namespace UpdateWindow {

Frame::Frame(UpdateModel* model) : m_model(model)
{
    model->setParent(this);
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint);
    setWindowTitle(
        UpdateTexts::format(model->services().texts.L(QStringLiteral("%@ のアップデート")), {model->appName()}));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_view = new UpdateView(model, this);
    layout->addWidget(m_view);
    setFixedSize(m_view->size());
    const QPointer<Frame> self(this);
    model->onClose = [self] {
        if (self)
            self->close();
    };
}

// Stops a running download, then announces the end while the frame still exists. Deletion is
// deferred, as the close may come from a button inside the view.
void Frame::closeEvent(QCloseEvent* event)
{
    if (m_model->phase().kind == UpdateModel::Phase::Kind::downloading)
        m_model->cancelDownload();
    Q_EMIT closing();
    event->accept();
    deleteLater();
}

// Handles Return and Escape when the focus is outside the view.
void Frame::keyPressEvent(QKeyEvent* event)
{
    if (!m_view->handleKey(event->key()))
        QWidget::keyPressEvent(event);
}

Frame* makeWindow(UpdateModel* model)
{
    auto* frame = new Frame(model);
    frame->setAttribute(Qt::WA_DeleteOnClose, false);
    return frame;
}

} // namespace UpdateWindow
