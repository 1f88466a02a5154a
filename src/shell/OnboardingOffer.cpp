/*
 * Waits for a free main window, then shows the permissions sheet if it is still needed. maybeShow
 * refreshes both services, waits, and either calls show, retries or gives up. However the sheet
 * ends, close stores the dismissal once, with m_sheet marking whether one is open.
 */
#include "shell/OnboardingOffer.h"

#include "services/LoginItem.h"
#include "services/Notifier.h"
#include "shell/Onboarding.h"
#include "shell/OnboardingView.h"
#include "ui/SheetDialog.h"
#include "views/NotifySettings.h"

#include <QApplication>
#include <QTimer>

OnboardingOffer::OnboardingOffer(QWidget* mainWindow, Notifier& notifier, LoginItem& login, int delayMs,
                                 QObject* parent)
    : QObject(parent), m_window(mainWindow), m_notifier(notifier), m_login(login), m_delayMs(delayMs)
{
    // The notification tab shows the same view as its guide; closing it there stores nothing.
    NotifySettings::setGuide([&notifier, &login](std::function<void()> close) {
        return new OnboardingView(notifier, login, std::move(close));
    });
}

void OnboardingOffer::maybeShow(int attempt)
{
    if (Onboarding::dismissedHere())
        return;
    m_notifier.refresh();
    m_login.refresh();
    QTimer::singleShot(m_delayMs, this, [this, attempt] {
        if (mainWindowBusy()) {
            // Attempts 0 to 60 make 61 looks, about a minute at the default 1000 ms.
            if (attempt < maxAttempts)
                maybeShow(attempt + 1);
            return;
        }
        // Read after the wait, so a change during it counts; the window may also have been hidden
        // or destroyed.
        if (Onboarding::needsAttention(m_notifier, m_login) && m_window && m_window->isVisible())
            show();
    });
}

bool OnboardingOffer::mainWindowBusy() const
{
    if (QApplication::activeModalWidget())
        return true;
    if (!m_window)
        return false;
    for (const QDialog* dialog : m_window->findChildren<QDialog*>()) {
        if (dialog->isVisible() && dialog->windowModality() != Qt::NonModal)
            return true;
    }
    return false;
}

void OnboardingOffer::show()
{
    if (m_sheet || !m_window)
        return;
    auto* sheet = new QDialog(m_window);
    SheetDialog::setUp(*sheet, new OnboardingView(m_notifier, m_login, [this] { close(); }));
    // Escape or the window's close button end the sheet as its buttons do.
    connect(sheet, &QDialog::rejected, this, &OnboardingOffer::close);
    m_sheet = sheet;
    sheet->show();
}

void OnboardingOffer::close()
{
    if (!m_sheet)
        return;
    Onboarding::markDismissed();
    QDialog* sheet = m_sheet;
    // Cleared before closing: QDialog::close() can emit rejected, which leads back here and must
    // find no sheet.
    m_sheet = nullptr;
    sheet->close();
}
