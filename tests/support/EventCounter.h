/*
 * Watches through an event filter on the whole application, installed on construction, so widgets
 * added under the root later are counted too; events pass on unchanged.
 */
#pragma once

#include <QApplication>
#include <QEvent>
#include <QHash>
#include <QWidget>

// Counts the events of one type that reach a widget and every widget inside it.
class EventCounter : public QObject {
public:
    EventCounter(QWidget* root, QEvent::Type type) : m_root(root), m_type(type) { qApp->installEventFilter(this); }

    int total() const
    {
        int sum = 0;
        for (int n : m_counts)
            sum += n;
        return sum;
    }
    int of(const QWidget* widget) const { return m_counts.value(widget); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != m_type || !watched->isWidgetType())
            return false;
        auto* widget = static_cast<QWidget*>(watched);
        // isAncestorOf is false for the widget itself, hence the first test, and for children that
        // are windows of their own, such as dialogs.
        if (widget == m_root || m_root->isAncestorOf(widget))
            ++m_counts[widget];
        return false;
    }

private:
    QWidget* m_root;
    QEvent::Type m_type;
    QHash<const QWidget*, int> m_counts;
};
