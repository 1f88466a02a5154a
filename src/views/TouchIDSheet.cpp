/*
 * Asks for the administrator's password to switch Touch ID for sudo on or off, the direction being
 * fixed when the sheet is built. The password goes from the field through apply to the model,
 * which does the work and reports back by its working and error signals. refresh derives what is
 * enabled and visible from the model and the field, so the sheet keeps no progress state of its
 * own. It does not close itself either: cancelling is passed to the model.
 */
#include "views/TouchIDSheet.h"

#include "engine/AppModel.h"
#include "model/L.h"
#include "ui/ActionButton.h"
#include "ui/BusyIndicator.h"
#include "ui/InputFocusRing.h"
#include "ui/MIcon.h"
#include "ui/SubmitField.h"
#include "ui/TextLabel.h"
#include "ui/Theme.h"
#include "ui/Themed.h"
#include "ui/UIType.h"
#include "views/CautionLine.h"

#include <QHBoxLayout>
#include <QTimer>
#include <QVBoxLayout>

namespace {

constexpr int sheetWidth = 440;

QString titleFor(bool enable)
{
    return enable ? L(QStringLiteral("Touch ID を使えるようにします"))
                  : L(QStringLiteral("Touch ID をやめて、パスワードに戻します"));
}

QString explanationFor(bool enable)
{
    return enable
               ? L(QStringLiteral("閉じたときの設定を変えるときの確認が、Touch ID "
                                  "で済むようになります。ターミナルで管理者の確認が出るときも、Touch ID "
                                  "で通ります。"))
               : L(QStringLiteral("閉じたときの設定を変えるときの確認が、パスワードに戻ります。ターミナルで管理者の確"
                                  "認が出るときも同じです。途中で Touch ID の確認が出たら、Touch ID でも通ります。"));
}

} // namespace

TouchIDSheet::TouchIDSheet(AppModel& model, bool enable, QWidget* parent)
    : QWidget(parent), m_model(model), m_enable(enable), m_title(new TextLabel(titleFor(enable), UIType::title())),
      m_explanation(new TextLabel(explanationFor(enable), UIType::note(), Theme::sub())), m_password(new SubmitField),
      m_working(new QWidget), m_error(new CautionLine(QString())),
      m_promise(new TextLabel(L(QStringLiteral("パスワードはこの切り替えにだけ使い、保存しません")), UIType::note(),
                              Theme::sub())),
      m_cancel(new ActionButton(ActionKind::sub, L(QStringLiteral("キャンセル")))),
      m_confirm(new ActionButton(ActionKind::primary, enable ? L(QStringLiteral("使えるようにする"))
                                                             : L(QStringLiteral("パスワードに戻す"))))
{
    m_title->setWrapping(true);
    m_explanation->setWrapping(true);

    auto* heading = new QHBoxLayout;
    heading->setSpacing(8);
    heading->addWidget(new MIcon(QStringLiteral("fingerprint"), 22, false), 0, Qt::AlignVCenter);
    heading->addWidget(m_title, 1, Qt::AlignVCenter);

    m_password->setEchoMode(QLineEdit::Password);
    m_password->setPlaceholderText(L(QStringLiteral("管理者のパスワード")));
    m_password->setFont(UIType::body());
    Themed::setColor(m_password, QPalette::PlaceholderText, Theme::sub());
    inputFocusRing(m_password);
    // The field's submission and the confirm button both end in apply, which therefore checks the
    // conditions itself and does not rely on the button being disabled.
    connect(m_password, &SubmitField::submitted, this, &TouchIDSheet::apply);
    // Each edit re-evaluates the confirm button, which needs a non-empty field.
    connect(m_password, &QLineEdit::textChanged, this, &TouchIDSheet::refresh);

    auto* busy = new QHBoxLayout(m_working);
    busy->setContentsMargins(0, 0, 0, 0);
    busy->setSpacing(8);
    busy->addWidget(new BusyIndicator(16), 0, Qt::AlignVCenter);
    busy->addWidget(new TextLabel(L(QStringLiteral("設定しています…")), UIType::note(), Theme::sub()), 0,
                    Qt::AlignVCenter);
    busy->addStretch();
    m_promise->setWrapping(true);
    auto* status = new QWidget;
    // The three widgets in here take turns, as refresh shows exactly one of them. The minimum
    // height keeps the buttons below from moving up when a lower one is shown.
    status->setMinimumHeight(20);
    auto* statusLayout = new QVBoxLayout(status);
    statusLayout->setContentsMargins(0, 0, 0, 0);
    statusLayout->addWidget(m_working, 0, Qt::AlignVCenter);
    statusLayout->addWidget(m_error, 0, Qt::AlignVCenter);
    statusLayout->addWidget(m_promise, 0, Qt::AlignVCenter);

    m_cancel->makeCancelAction();
    m_confirm->makeDefaultAction();
    connect(m_cancel, &QAbstractButton::clicked, this, [this] { m_model.cancelTouchIDSudo(); });
    connect(m_confirm, &QAbstractButton::clicked, this, &TouchIDSheet::apply);
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    buttons->addStretch();
    buttons->addWidget(m_cancel, 0, Qt::AlignVCenter);
    buttons->addWidget(m_confirm, 0, Qt::AlignVCenter);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(22, 22, 22, 22);
    column->setSpacing(14);
    column->addLayout(heading);
    column->addWidget(m_explanation);
    column->addWidget(m_password);
    column->addWidget(status);
    column->addLayout(buttons);
    setFixedWidth(sheetWidth);

    connect(&model, &AppModel::touchIDWorkingChanged, this, &TouchIDSheet::refresh);
    connect(&model, &AppModel::touchIDErrorChanged, this, &TouchIDSheet::errorChanged);
    // Needed before the first signal: it hides the progress and error widgets and disables the
    // confirm button while the field is empty.
    refresh();
}

// The deferred call has the sheet as its context object, so Qt drops it if the sheet is destroyed
// first.
void TouchIDSheet::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // After the window has taken its own first focus.
    QTimer::singleShot(0, this, &TouchIDSheet::focusField);
}

void TouchIDSheet::focusField()
{
    // A disabled field cannot take the focus, which is the case while the model is working.
    if (m_password->isEnabled())
        m_password->setFocus(Qt::OtherFocusReason);
}

// The field is emptied before the controller starts, so no copy stays on screen while sudo runs.
void TouchIDSheet::apply()
{
    // An empty password is never sent, and a second submission during a running attempt is
    // ignored.
    if (m_password->text().isEmpty() || m_model.touchIDWorking())
        return;
    // Taken before the field is cleared; the local string keeps its text when the field's changes.
    const QString password = m_password->text();
    m_password->setText(QString()); // setText also drops the field's undo history
    m_model.applyTouchIDSudo(password);
}

// A failed attempt: the user types again at once.
void TouchIDSheet::errorChanged()
{
    // Comes first because it enables the field again once the work is over, and focusField passes
    // over a disabled one.
    refresh();
    // The signal may also mean that the error was cleared; what the user has typed since is then
    // left alone.
    if (!m_model.touchIDError())
        return;
    m_password->setText(QString());
    focusField();
}

// Work takes precedence over an error, and an error over the promise about the password. With an
// old error still set while a new attempt runs, only the progress line shows.
void TouchIDSheet::refresh()
{
    const bool working = m_model.touchIDWorking();
    const std::optional<QString> error = m_model.touchIDError();
    m_password->setEnabled(!working);
    m_working->setVisible(working);
    m_error->setVisible(!working && error.has_value());
    m_error->setText(error.value_or(QString()));
    m_promise->setVisible(!working && !error);
    // Cancelling is shut off together with the field while the model works, so a running change
    // cannot be abandoned from this button.
    m_cancel->setEnabled(!working);
    m_confirm->setEnabled(!working && !m_password->text().isEmpty());
}
