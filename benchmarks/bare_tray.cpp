// A bare Qt tray program, to set the application's own figures beside: a status icon with a
// one-item menu and nothing else; with --tick, also a timer that wakes it every second and sets the
// icon's tool tip, as a run's clock must. benchmarks/bare_tray_bench.sh measures it as
// app_bench.sh measures the application.
#include <QApplication>
#include <QMenu>
#include <QPixmap>
#include <QSystemTrayIcon>
#include <QTimer>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    app.setQuitOnLastWindowClosed(false);
    QPixmap pixmap(22, 22);
    pixmap.fill(Qt::black);
    QSystemTrayIcon tray{QIcon(pixmap)};
    QMenu menu;
    menu.addAction(QStringLiteral("Quit"), &app, &QApplication::quit);
    tray.setContextMenu(&menu);
    tray.setToolTip(QStringLiteral("bare tray"));
    tray.show();
    QTimer tick;
    int seconds = 0;
    QObject::connect(&tick, &QTimer::timeout, &tray, [&] { tray.setToolTip(QStringLiteral("%1 s").arg(++seconds)); });
    if (app.arguments().contains(QStringLiteral("--tick")))
        tick.start(1000);
    return app.exec();
}
