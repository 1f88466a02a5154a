/*
 * Renders the update window to a PNG away from the visible screen and then asks the application to
 * quit. render() takes the path, the phase and the appearance from the environment, loads the
 * release notes, and only then builds and shows the window, so the notes are in place from the
 * start. After a delay the window is captured. The quit follows even when the window has gone by
 * then or no image could be made.
 */
#include "updatewindow/UpdateSnapshot.h"

#include "platform/SystemLog.h"
#include "updatewindow/UpdateModel.h"
#include "updatewindow/UpdateView.h"
#include "updatewindow/UpdateWindowFrame.h"

#include <QCoreApplication>
#include <QImage>
#include <QPainter>
#include <QPointer>
#include <QTimer>

namespace {

using Phase = UpdateModel::Phase;

// An unknown or unset name gives nothing, and the model keeps the phase it came with.
std::optional<Phase> snapshotPhase(const UpdateTexts& texts, const QString& name)
{
    if (name == QStringLiteral("downloading"))
        return Phase::downloading(0.56, 3100000, 5600000);
    if (name == QStringLiteral("installing"))
        return Phase::of(Phase::Kind::installing);
    if (name == QStringLiteral("failed"))
        return Phase::failed(texts.L(QStringLiteral("署名を確認できませんでした。")),
                             texts.L(QStringLiteral("ダウンロードしたものが、開発元の署名と一致しません。"
                                                    "ダウンロードページから、もう一度インストールしてください。")));
    if (name == QStringLiteral("uptodate"))
        return Phase::of(Phase::Kind::upToDate);
    if (name == QStringLiteral("checkfailed"))
        return Phase::of(Phase::Kind::checkFailed);
    if (name == QStringLiteral("notpublished"))
        return Phase::of(Phase::Kind::notPublished);
    return std::nullopt;
}

void capture(UpdateWindow::Frame* window, const QString& path)
{
    const qreal ratio = window->devicePixelRatioF();
    // Sized in device pixels: a 480x600 window at ratio 2 needs 960x1200. The ratio set on the
    // image lets render() go on in window coordinates.
    QImage image(window->size() * ratio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    // A new QImage has uninitialised pixels, so it is filled before the window is drawn over it.
    image.fill(window->view()->colors().ground);
    window->render(&image);
    // The image is null if the window has no size or the memory could not be had.
    if (image.isNull())
        return;
    // The format is named because a path such as /dev/null has no suffix to tell it.
    image.save(path, "PNG");
    SystemLog::write(QStringLiteral("UpdatePrompt: 検証用の画像を書きました: ") + path);
}

} // namespace

namespace UpdateSnapshot {

void render(UpdateModel* model)
{
    const QByteArray value = qgetenv("UPDATE_PROMPT_SNAPSHOT");
    const QString path = value.isNull() ? QStringLiteral("/dev/null") : QString::fromLocal8Bit(value);
    if (const std::optional<Phase> phase =
            snapshotPhase(model->services().texts, qEnvironmentVariable("UPDATE_PROMPT_SNAPSHOT_PHASE")))
        model->setPhase(*phase);
    const QPointer<UpdateModel> target(model);
    // Copied out of the model, which may have gone with its window when the timer fires.
    const std::function<void()> terminate = model->services().terminate;
    model->loadNotes([target, path, terminate] {
        // The target is not null here: loadNotes() runs this only while the model lives. The
        // window takes the model over.
        UpdateWindow::Frame* window = UpdateWindow::makeWindow(target);
        if (qEnvironmentVariableIsSet("UPDATE_PROMPT_APPEARANCE"))
            window->view()->setAppearance(qEnvironmentVariable("UPDATE_PROMPT_APPEARANCE") == QStringLiteral("dark")
                                              ? Appearance::dark
                                              : Appearance::light);
        window->move(-8000, -8000);
        window->show();
        const QPointer<UpdateWindow::Frame> shown(window);
        // The delay lets the event loop run before the capture.
        QTimer::singleShot(delayMs, qApp, [shown, path, terminate] {
            if (shown) {
                capture(shown, path);
                shown->deleteLater();
            }
            terminate();
        });
    });
}

} // namespace UpdateSnapshot
