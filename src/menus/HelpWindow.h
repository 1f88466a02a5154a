#pragma once

#include <QWidget>

class HelpBrowser;

// The help window: the help pages in a browser of our own, its frame kept under its autosave name.
class HelpWindow : public QWidget {
    Q_OBJECT

public:
    HelpWindow(const QUrl& url, const QString& title);

    HelpBrowser& browser() const { return *m_browser; }

    static constexpr const char* autosaveName = "StandardMenusHelp";

protected:
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void placeInitially();
    QSize fitting(QSize size) const;
    void saveFrame();
    QPoint keptPosition() const;

    HelpBrowser* m_browser;
};
