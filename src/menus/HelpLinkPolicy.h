#pragma once

#include "menus/StandardMenus.h"

#include <QString>
#include <QUrl>

// Keeps the help window on the help pages: links inside the help stay, web and mail links out go
// to the default browser without the in-application marker, and everything else leaving the help
// is cancelled (a link of another scheme with one log line).
class StandardMenus::HelpLinkPolicy {
public:
    // The offline page's button links to this scheme.
    static constexpr const char* openInBrowserScheme = "standardmenus-open";

    enum class Navigation { linkClicked, other };
    struct Decision {
        bool allow = false;
        std::optional<QUrl> openInBrowser;
        bool operator==(const Decision&) const = default;
    };

    explicit HelpLinkPolicy(const QUrl& home) : m_home(home) {}

    const QUrl& home() const { return m_home; }

    Decision decide(const QUrl& url, Navigation navigation) const;
    bool isInside(const QUrl& url) const;
    static QUrl forBrowser(const QUrl& url);

    // The page shown when the help cannot be loaded; none for local help.
    std::optional<QString> offlinePage(bool dark) const;
    // The offline page itself, its texts escaped.
    static QString offlineHtml(bool dark);

private:
    QUrl m_home;
};
