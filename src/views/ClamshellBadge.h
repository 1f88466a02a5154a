#pragma once

#include <QWidget>

// "Closed, on an external display": a laptop icon and a text in the run colour on a soft capsule.
class ClamshellBadge : public QWidget {
    Q_OBJECT

public:
    explicit ClamshellBadge(QWidget* parent = nullptr);

    QString text() const { return m_text; }
    static QFont textFont();

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_text;
};
