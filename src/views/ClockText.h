#pragma once

#include "ui/TextLabel.h"

#include <QDateTime>
#include <QLocale>
#include <QTimer>

#include <functional>

// The date and time of the header, redrawn at the start of every minute: a fixed Japanese form
// when the application runs in Japanese, the locale's own form otherwise.
class ClockText : public TextLabel {
    Q_OBJECT

public:
    explicit ClockText(QWidget* parent = nullptr);

    // The shared form, built once from the application's language.
    struct Formatter {
        QLocale locale;
        QString format;
        QString text(const QDateTime& date) const { return locale.toString(date, format); }
    };
    static const Formatter& formatter();
    static Formatter makeFormatter(const QString& localization);
    // The first language of the user's list that the application has texts for, else "ja".
    static QString preferredLocalization();
    // How long until the next minute starts.
    static int msecsToNextMinute(const QDateTime& now);

    // Tests set the time the clock reads.
    static void setClockForTesting(std::function<QDateTime()> clock);

protected:
    void changeEvent(QEvent* event) override;

private:
    void tick();
    void keepSize(const QString& text);

    QTimer m_timer;
    QString m_shape; // of the text the size was measured for
};
