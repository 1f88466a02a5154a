#pragma once

#include "ui/Binding.h"

#include <QAbstractButton>

class QMenu;

// The idle-dimming delay as a borderless menu button: its label shows the bound minutes, its
// items the offered choices. It keeps no copy; refresh() shows a value changed elsewhere.
class DimMinutesMenu : public QAbstractButton {
    Q_OBJECT

public:
    explicit DimMinutesMenu(Binding<int> minutes, QWidget* parent = nullptr);

    QMenu* menu() const { return m_menu; }
    void refresh();

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void open();

    Binding<int> m_minutes;
    QMenu* m_menu;
};
