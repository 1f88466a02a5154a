#pragma once

#include "update/UpdateModel.h"
#include "update/UpdatePrompt.h"

#include <QWidget>

#include <functional>
#include <optional>

class UpdateView;

// The one update window: it offers a version, follows its download and installation, reports a
// failure, and answers the manual check. A new offer or check replaces the open window.
namespace UpdateWindow {

struct Request {
    QString appName;
    QString currentVersion;
    UpdatePrompt::Feed feed;
    std::optional<UpdatePrompt::Source> source;
    UpdateModel::Phase phase;
    bool operator==(const Request&) const = default;
};

// The window around a view; closing it cancels a running download and forgets the window.
class Frame : public QWidget {
    Q_OBJECT

public:
    explicit Frame(UpdateModel* model);
    UpdateModel* model() const { return m_model; }
    UpdateView* view() const { return m_view; }

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    UpdateModel* m_model;
    UpdateView* m_view;
};

// Main thread; replaces an open update window by a new one in the given phase. In snapshot mode
// the window is rendered to an image instead.
void show(const QString& appName, const QString& currentVersion, const UpdatePrompt::Feed& feed,
          const std::optional<UpdatePrompt::Source>& source, const UpdateModel::Phase& phase);

// The window for the model (which it takes), not yet shown.
Frame* makeWindow(UpdateModel* model);

// The window on screen, if any.
Frame* current();

// Tests see every request instead; an empty presenter goes back to the window.
using Presenter = std::function<void(const Request&)>;
void setPresenterForTesting(Presenter presenter);

} // namespace UpdateWindow
