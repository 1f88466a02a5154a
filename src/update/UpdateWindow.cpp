#include "update/UpdateWindow.h"

#include "platform/SystemLog.h"

namespace {

UpdateWindow::Presenter& replacement()
{
    static UpdateWindow::Presenter presenter;
    return presenter;
}

} // namespace

namespace UpdateWindow {

void show(const QString& appName, const QString& currentVersion, const UpdatePrompt::Feed& feed,
          const std::optional<UpdatePrompt::Source>& source, const UpdateModel::Phase& phase)
{
    const Request request{appName, currentVersion, feed, source, phase};
    if (replacement()) {
        replacement()(request);
        return;
    }
    SystemLog::write(QStringLiteral("UpdatePrompt: ") + feed.version + QStringLiteral(" の案内を開きます (") +
                     QString::number(static_cast<int>(phase.kind)) + QLatin1Char(')'));
}

void setPresenterForTesting(Presenter presenter)
{
    replacement() = std::move(presenter);
}

} // namespace UpdateWindow
