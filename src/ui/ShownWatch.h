#pragma once

#include <QObject>

#include <functional>

class QWidget;

// Keeps a watch running while a widget is shown: started when it shows, stopped when it hides or
// this goes. Each start is matched by one stop, so watches that count their users stay balanced.
class ShownWatch : public QObject {
public:
    ShownWatch(QWidget& widget, std::function<void()> start, std::function<void()> stop);
    ~ShownWatch() override;

    bool isWatching() const { return m_watching; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void setWatching(bool on);

    std::function<void()> m_start;
    std::function<void()> m_stop;
    bool m_watching = false;
};
