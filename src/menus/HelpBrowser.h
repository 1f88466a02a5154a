#pragma once

#include "menus/HelpLinkPolicy.h"

#include <QHash>
#include <QPointer>
#include <QTextBrowser>

class QNetworkAccessManager;
class QNetworkReply;

// The help window's page view: fetches pages and their images itself, asks the link policy about
// every navigation and every redirect, and shows the offline page when a page cannot be loaded.
class HelpBrowser : public QTextBrowser {
    Q_OBJECT

public:
    explicit HelpBrowser(const QUrl& home, QWidget* parent = nullptr);
    ~HelpBrowser() override;

    const StandardMenus::HelpLinkPolicy& policy() const { return m_policy; }
    // The page shown now; empty while the offline page shows.
    QUrl currentUrl() const { return m_current; }
    bool showsOffline() const { return m_offline; }

    void navigate(const QUrl& url, StandardMenus::HelpLinkPolicy::Navigation navigation);

    QVariant loadResource(int type, const QUrl& name) override;

    static constexpr int timeoutMs = 20000;
    static constexpr int maxRedirects = 10;

    // The link that the keyboard focus is on (the whole link selected, as Tab, Shift+Tab, a click
    // and going back leave it); empty when there is none.
    QString focusedLink() const;

Q_SIGNALS:
    // A page, or the offline page, has been put up.
    void pageShown();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    bool focusNextPrevChild(bool next) override;

private:
    void fetchPage(const QUrl& url, int redirectsLeft);
    void pageFinished(QNetworkReply* reply, int redirectsLeft);
    void showPage(const QUrl& url, const QByteArray& body, const QString& contentType);
    void showOffline();
    void fetchImage(const QUrl& url);
    void linkClicked(const QUrl& link);
    void focusFirstLink();

    StandardMenus::HelpLinkPolicy m_policy;
    QNetworkAccessManager* m_network;
    QPointer<QNetworkReply> m_pageReply;
    QUrl m_current;
    bool m_offline = false;
    QHash<QUrl, QImage> m_images;
    QSet<QUrl> m_imagesAsked;
};
