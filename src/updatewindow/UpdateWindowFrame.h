#pragma once

#include "updatewindow/UpdateModel.h"

#include <QWidget>

class UpdateView;

namespace UpdateWindow {

// The window around a view; closing it cancels a running download and forgets the window.
class Frame : public QWidget {
    Q_OBJECT

public:
    explicit Frame(UpdateModel* model);
    UpdateModel* model() const { return m_model; }
    UpdateView* view() const { return m_view; }

Q_SIGNALS:
    void closing();

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    UpdateModel* m_model;
    UpdateView* m_view;
};

// The window for the model (which it takes), not yet shown.
Frame* makeWindow(UpdateModel* model);

} // namespace UpdateWindow
