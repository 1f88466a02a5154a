#pragma once

#include <QPointer>
#include <QWidget>

// The accent ring around a focused text input: 2 pixels wide, drawn 3 pixels outside the field's
// edge. It lies over the field's window, so no container clips it, and never takes clicks.
class InputFocusRing : public QWidget {
    Q_OBJECT

public:
    explicit InputFocusRing(QWidget* field);

    QWidget* field() const { return m_field; }
    // Whether the ring is drawn now: while the field has the keyboard focus.
    bool isLit() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void follow();
    void watchAncestors();

    QPointer<QWidget> m_field;
    QList<QPointer<QWidget>> m_watched;
};

// Puts a focus ring on a text input; the ring lives as long as the field. A one-line field also gets
// the rounded border of the ring's radius, with its text 6 pixels inside it.
InputFocusRing* inputFocusRing(QWidget* field);
