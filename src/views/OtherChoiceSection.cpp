/*
 * Builds a row of segments for the kind of run and, below it, a stack of pages with one control
 * for each kind. The model holds the state: an edit in a control is written to the model, and the
 * model's signals bring the segments, the page shown and the control contents back into line.
 * Because that path is a circle, the refresh methods block the control's signals while they write,
 * or the control reports only what the user does. Pages have to exist before the first refresh,
 * which reaches into their controls.
 */
#include "views/OtherChoiceSection.h"

#include "engine/AppModel.h"
#include "model/DurationOption.h"
#include "model/L.h"
#include "ui/ActionButton.h"
#include "ui/InputFocusRing.h"
#include "ui/SegmentedChoice.h"
#include "ui/TextLabel.h"
#include "ui/Theme.h"
#include "ui/ToolTip.h"
#include "ui/UIType.h"
#include "views/SectionTitle.h"

#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QStackedWidget>
#include <QTimeEdit>
#include <QVBoxLayout>

namespace {

constexpr int detailSpacing = 8;
constexpr qreal hintOpacity = 0.7;

// A detail page: its controls in a row, then a flexible space.
QHBoxLayout* pageRow(QWidget* page)
{
    // Passing the page to the constructor installs the layout on it, so whatever is added to the
    // row becomes a child of the page.
    auto* row = new QHBoxLayout(page);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(detailSpacing);
    return row;
}

TextLabel* noteLabel(const QString& text, qreal opacity = 1)
{
    auto* label = new TextLabel(text, UIType::note());
    label->setColor(Theme::sub(), opacity);
    return label;
}

} // namespace

OtherChoiceSection::OtherChoiceSection(AppModel& model, QWidget* parent) : QWidget(parent), m_model(model)
{
    m_title = new SectionTitle(L(QStringLiteral("別の決め方")));
    // The binding reads the choice from the model and writes a click back to it; choiceChanged()
    // then redraws the segments and turns the page.
    m_segments = new SegmentedChoice<QString>(
        {{OtherChoice::until, L(QStringLiteral("時刻を指定"))},
         {OtherChoice::custom, L(QStringLiteral("自分で入力"))},
         {OtherChoice::watch, L(QStringLiteral("アプリが終わるまで"))},
         {OtherChoice::infinite, L(QStringLiteral("無制限"))}},
        Binding<QString>{[this] { return m_model.choice(); }, [this](const QString& c) { m_model.setChoice(c); }});

    auto* top = new QHBoxLayout;
    top->setSpacing(14);
    top->addWidget(m_title, 0, Qt::AlignVCenter);
    top->addWidget(m_segments, 0, Qt::AlignVCenter);
    top->addStretch(1);

    // The stack takes its size hint from the largest page, so a change of choice does not move
    // what stands below the section.
    m_detail = new QStackedWidget;
    m_untilPage = makeUntilPage();
    m_customPage = makeCustomPage();
    m_watchPage = makeWatchPage();
    m_infinitePage = makeNotePage(L(QStringLiteral("停止するまで続けます")), 1);
    m_hintPage = makeNotePage(L(QStringLiteral("選ぶと、ここで時刻や時間を決めます")), hintOpacity, &m_hint);
    // The stack shows the first page added until told otherwise. showDetail() picks pages by
    // pointer, so this order can change without harm.
    for (QWidget* page : {m_hintPage, m_untilPage, m_customPage, m_watchPage, m_infinitePage})
        m_detail->addWidget(page);
    m_detail->setMinimumHeight(detailHeight);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    column->addLayout(top);
    column->addWidget(m_detail);

    // The running applications and the watched process share one refresh, since refilling the
    // picker loses its selection and both must be set together.
    connect(&m_model, &AppModel::choiceChanged, this, &OtherChoiceSection::choiceChanged);
    connect(&m_model, &AppModel::untilTimeChanged, this, &OtherChoiceSection::refreshUntil);
    connect(&m_model, &AppModel::customTextChanged, this, &OtherChoiceSection::refreshCustom);
    connect(&m_model, &AppModel::runningAppsChanged, this, &OtherChoiceSection::refreshApps);
    connect(&m_model, &AppModel::watchPIDChanged, this, &OtherChoiceSection::refreshApps);
    // Signals tell only of later changes, so the controls are filled once by hand with what the
    // model holds now.
    refreshUntil();
    refreshCustom();
    refreshApps();
    showDetail();
}

QWidget* OtherChoiceSection::makeUntilPage()
{
    auto* page = new QWidget;
    QHBoxLayout* row = pageRow(page);
    m_until = new QTimeEdit;
    m_until->setDisplayFormat(QStringLiteral("H:mm"));
    m_until->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_until->setAccessibleName(L(QStringLiteral("時刻を指定")));
    inputFocusRing(m_until);
    // timeChanged also fires when code sets the time, which is why refreshUntil() has to block it.
    connect(m_until, &QTimeEdit::timeChanged, this, &OtherChoiceSection::untilEdited);
    row->addWidget(m_until, 0, Qt::AlignVCenter);
    row->addWidget(noteLabel(L(QStringLiteral("まで"))), 0, Qt::AlignVCenter);
    row->addStretch(1);
    return page;
}

QWidget* OtherChoiceSection::makeCustomPage()
{
    auto* page = new QWidget;
    QHBoxLayout* row = pageRow(page);
    m_custom = new QLineEdit;
    m_custom->setPlaceholderText(QStringLiteral("1h30m"));
    m_custom->setFixedWidth(customWidth);
    m_custom->setAccessibleName(L(QStringLiteral("自分で入力")));
    // Sends the field's events through eventFilter(), where gaining the keyboard selects this
    // choice.
    m_custom->installEventFilter(this);
    inputFocusRing(m_custom);
    // textEdited fires for typing but not for setText(), so a refresh from the model is not
    // written back to it.
    connect(m_custom, &QLineEdit::textEdited, this, [this](const QString& text) { m_model.setCustomText(text); });
    row->addWidget(m_custom, 0, Qt::AlignVCenter);
    row->addWidget(noteLabel(L(QStringLiteral("数字だけなら分"))), 0, Qt::AlignVCenter);
    row->addStretch(1);
    return page;
}

QWidget* OtherChoiceSection::makeWatchPage()
{
    auto* page = new QWidget;
    QHBoxLayout* row = pageRow(page);
    m_apps = new QComboBox;
    m_apps->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    m_apps->setAccessibleName(L(QStringLiteral("アプリが終わるまで")));
    // activated fires only when the user picks an entry, so the refill in refreshApps() never
    // reaches appPicked().
    connect(m_apps, &QComboBox::activated, this, &OtherChoiceSection::appPicked);
    m_refresh = new ActionButton(ActionKind::small, {LabelPart::iconPart(QStringLiteral("refresh"), 16)}, 6);
    ToolTip::set(m_refresh, L(QStringLiteral("起動中のアプリの一覧を再読み込み")));
    m_refresh->setAccessibleName(L(QStringLiteral("一覧を再読み込み")));
    connect(m_refresh, &QAbstractButton::clicked, this, [this] { m_model.refreshRunningApps(); });
    row->addWidget(m_apps, 0, Qt::AlignVCenter);
    row->addWidget(m_refresh, 0, Qt::AlignVCenter);
    row->addStretch(1);
    return page;
}

// The caller that needs the label later passes a pointer to receive it, as the hint page does; the
// endless page leaves it null.
QWidget* OtherChoiceSection::makeNotePage(const QString& text, qreal opacity, TextLabel** label)
{
    auto* page = new QWidget;
    QHBoxLayout* row = pageRow(page);
    TextLabel* note = noteLabel(text, opacity);
    row->addWidget(note, 0, Qt::AlignVCenter);
    row->addStretch(1);
    if (label)
        *label = note;
    return page;
}

QWidget* OtherChoiceSection::shownDetail() const
{
    const QString choice = m_model.choice();
    if (choice == OtherChoice::until)
        return m_untilPage;
    if (choice == OtherChoice::custom)
        return m_customPage;
    if (choice == OtherChoice::watch)
        return m_watchPage;
    if (choice == OtherChoice::infinite)
        return m_infinitePage;
    // A choice that is none of the four above, such as a fixed duration, has no control here.
    return m_hintPage;
}

void OtherChoiceSection::choiceChanged()
{
    // The choice can also change without a click on a segment, for example from eventFilter(), so
    // the segments are redrawn here. The page is turned before the field is given the keyboard,
    // since a field on a hidden page cannot hold it.
    m_segments->refresh();
    showDetail();
    // Choosing the typed length puts the keyboard in its field.
    if (m_model.choice() == OtherChoice::custom && !m_custom->hasFocus())
        m_custom->setFocus(Qt::OtherFocusReason);
}

void OtherChoiceSection::showDetail()
{
    m_detail->setCurrentWidget(shownDetail());
}

void OtherChoiceSection::refreshUntil()
{
    // Without the blocker, setTime() would run untilEdited() and write the model again from inside
    // its own signal. An invalid stored time leaves the picker as it was.
    const QSignalBlocker quiet(m_until);
    m_until->setTime(m_model.untilTime().time());
}

void OtherChoiceSection::refreshCustom()
{
    // While the user types, the model's signal comes back here with the same text. Setting it
    // again would throw the cursor to the end and drop the undo history.
    if (m_custom->text() == m_model.customText())
        return;
    const QSignalBlocker quiet(m_custom);
    m_custom->setText(m_model.customText());
}

void OtherChoiceSection::refreshApps()
{
    const QSignalBlocker quiet(m_apps);
    m_apps->clear();
    // Row 0 is the prompt and carries no process number; appPicked() relies on that to tell it
    // from an application.
    m_apps->addItem(L(QStringLiteral("選んでください")));
    for (const AppEntry& app : m_model.runningApps())
        m_apps->addItem(app.name, app.pid);
    const std::optional<qint32> pid = m_model.watchPID();
    // With the watched process in the second application row, findData() gives 2. A process that
    // has left the list gives -1, which becomes 0, the prompt; the model's own value is not
    // cleared.
    const int index = pid ? m_apps->findData(*pid) : 0;
    m_apps->setCurrentIndex(std::max(index, 0));
}

// The picker shows hours and minutes; the day of the stored time stays, since resolving the
// choice moves a past time on to the next day.
void OtherChoiceSection::untilEdited()
{
    const QDateTime stored = m_model.untilTime();
    // Without a valid stored time there is no day to keep, so today is used.
    const QDate day = stored.isValid() ? stored.date() : QDate::currentDate();
    m_model.setUntilTime(QDateTime(day, m_until->time()));
}

void OtherChoiceSection::appPicked(int index)
{
    // The prompt row yields an invalid value, so picking it clears the watched process.
    const QVariant pid = m_apps->itemData(index);
    m_model.setWatchPID(pid.isValid() ? std::optional<qint32>(pid.toInt()) : std::nullopt);
}

// The field taking the keyboard, however it came to it, chooses the typed length.
bool OtherChoiceSection::eventFilter(QObject* watched, QEvent* event)
{
    // Qt has already moved the focus when this event arrives, so choiceChanged() finds the field
    // focused and does not ask again. The event is passed on, as the field needs it to show its
    // cursor.
    if (watched == m_custom && event->type() == QEvent::FocusIn && m_model.choice() != OtherChoice::custom)
        m_model.setChoice(OtherChoice::custom);
    return QWidget::eventFilter(watched, event);
}
