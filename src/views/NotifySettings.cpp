/*
 * Builds the settings tab that chooses which events notify this computer and the phone, and where
 * the phone's notifications are sent. The model's settings decide what the controls show: clicks
 * edit them through editSettings, and settingsChanged leads to refresh, which writes the values
 * back into the widgets. The push sender's result has a shorter path, from resultChanged to
 * refreshResult, which touches only the result line and the test button. The guide's content comes
 * from a factory shared by every instance, so setGuide has to run before the guide button can open
 * anything.
 */
#include "views/NotifySettings.h"

#include "engine/AppModel.h"
#include "model/L.h"
#include "services/Notifier.h"
#include "services/PushSender.h"
#include "ui/ActionButton.h"
#include "ui/Alerts.h"
#include "ui/InputFocusRing.h"
#include "ui/SheetDialog.h"
#include "ui/SurfaceBox.h"
#include "ui/SwitchToggle.h"
#include "ui/TextLabel.h"
#include "ui/Theme.h"
#include "ui/Themed.h"
#include "ui/UIType.h"
#include "views/FieldRow.h"
#include "views/InfoTip.h"
#include "views/NotificationStatus.h"
#include "views/PushResultLine.h"
#include "views/TopicCode.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDialog>
#include <QHBoxLayout>
#include <QPainter>

namespace {

// Every tab of the settings window is as wide as the presets tab.
constexpr int tabWidth = 781;
constexpr qreal dimmed = 0.45;

// A function-local static is created on first use, so setGuide may run at any point of the
// start-up. It begins empty, which openGuide checks for.
NotifySettings::GuideFactory& guideFactory()
{
    static NotifySettings::GuideFactory factory;
    return factory;
}

class Divider : public QWidget {
public:
    Divider() { setFixedHeight(1); }

protected:
    // The colour is asked for at each paint instead of being stored, so a repaint uses the one in
    // force at that time.
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), Theme::line().now()); }
};

// A cell `width` wide with its content centred.
QWidget* centred(QWidget* content, int width)
{
    auto* cell = new QWidget;
    cell->setFixedWidth(width);
    auto* layout = new QHBoxLayout(cell);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(content, 0, Qt::AlignCenter);
    return cell;
}

} // namespace

void NotifySettings::setGuide(GuideFactory factory)
{
    guideFactory() = std::move(factory);
}

QString NotifySettings::pushHelpText()
{
    const QString host = PushSender::endpoint().host();
    return L(QStringLiteral("通知は ") + host +
             QStringLiteral("（無料の通知サービス）を通して iPhone に届き、iPhone から Apple Watch "
                            "に出ます。送るのは、通知の文と、この Mac の名前だけです。\n\niPhone に ntfy "
                            "アプリ（無料）を入れ、「＋」から下の送り先の名前で購読してください。送り先の名前を知っ"
                            "ている人は誰でも通知を読めるので、人に見せないでください。"));
}

NotifySettings::NotifySettings(AppModel& model, PushSender& push, Notifier& notifier, int lw, int colW, QWidget* parent)
    : QWidget(parent), m_model(model), m_push(push)
{
    m_status = new NotificationStatus(notifier, [this] { openGuide(); });
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 20, 24, 20);
    column->setSpacing(8);
    column->addWidget(eventTable(colW));
    column->addWidget(new FieldRow(L(QStringLiteral("この Mac の通知")), lw, m_status));
    column->addWidget(new FieldRow(L(QStringLiteral("iPhone に通知")), lw, pushRow()));
    column->addWidget(destinationBlock(lw));
    column->addStretch();
    setFixedWidth(tabWidth);

    connect(&model, &AppModel::settingsChanged, this, &NotifySettings::refresh);
    connect(&push, &PushSender::resultChanged, this, &NotifySettings::refreshResult);
    // This comes last: refresh uses the boxes, cells, switch and destination widgets that
    // eventTable, pushRow and destinationBlock have stored in members.
    refresh();
}

QWidget* NotifySettings::eventTable(int colW)
{
    auto* box = new SurfaceBox;
    auto* table = new QVBoxLayout(box);
    table->setContentsMargins(14, 12, 14, 12);
    table->setSpacing(0);

    auto* what = new TextLabel(L(QStringLiteral("知らせること")), UIType::note(), Theme::sub());
    auto* mac = new TextLabel(L(QStringLiteral("この Mac")), UIType::note(), Theme::sub());
    m_phoneHeading = new TextLabel(L(QStringLiteral("iPhone・Watch")), UIType::note(), Theme::sub());
    auto* heading = new QHBoxLayout;
    heading->setSpacing(0);
    heading->setContentsMargins(0, 0, 0, 6);
    // The heading and the event rows are separate layouts. They line up because the first column
    // stretches while the other two are fixed at colW: with a colW of 100, 781 − 48 − 28 − 200
    // leaves 505 pixels for the text in each.
    heading->addWidget(what, 1);
    heading->addWidget(centred(mac, colW));
    QWidget* phoneCell = centred(m_phoneHeading, colW);
    // The phone cells are collected so that refresh can fade the whole column, heading included.
    m_phoneCells << phoneCell;
    heading->addWidget(phoneCell);
    table->addLayout(heading);

    for (const NotifyEvent event : NotifyEventSet::available()) {
        table->addWidget(new Divider);
        table->addWidget(eventRow(event, colW));
    }
    return box;
}

QWidget* NotifySettings::eventRow(NotifyEvent event, int colW)
{
    const QString name = label(event);
    auto* macBox = new QCheckBox;
    macBox->setAccessibleName(L(QStringLiteral("%@ をこの Mac に通知"), name));
    auto* phoneBox = new QCheckBox;
    phoneBox->setAccessibleName(L(QStringLiteral("%@ を iPhone に通知"), name));
    // QCheckBox emits clicked for a user's click but not for setChecked, so refresh can set the
    // boxes without editing the settings again. With toggled, each refresh that changes a box
    // would come back through setEvent.
    connect(macBox, &QCheckBox::clicked, this, [this, event](bool on) { setEvent(event, false, on); });
    connect(phoneBox, &QCheckBox::clicked, this, [this, event](bool on) { setEvent(event, true, on); });
    m_macBoxes.insert(event, macBox);
    m_phoneBoxes.insert(event, phoneBox);
    // The style's own focus on a box without a label is a faint outline, lost in the dark look.
    new InputFocusRing(macBox);
    new InputFocusRing(phoneBox);

    auto* line = new QWidget;
    line->setMinimumHeight(32);
    auto* layout = new QHBoxLayout(line);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(new TextLabel(name, UIType::body()), 1, Qt::AlignVCenter);
    layout->addWidget(centred(macBox, colW));
    QWidget* phoneCell = centred(phoneBox, colW);
    m_phoneCells << phoneCell;
    layout->addWidget(phoneCell);
    return line;
}

QWidget* NotifySettings::pushRow()
{
    m_pushSwitch = new SwitchToggle(L(QStringLiteral("iPhone・Apple Watch に通知する")));
    connect(m_pushSwitch, &QAbstractButton::clicked, this, &NotifySettings::setPush);
    m_pushHelp = new InfoTip(pushHelpText());
    return FieldLayout::row({m_pushSwitch, m_pushHelp}, 8);
}

QWidget* NotifySettings::destinationBlock(int lw)
{
    auto* label = new TextLabel(L(QStringLiteral("送り先")), UIType::note(), Theme::sub());
    label->setFixedWidth(lw);
    label->setContentsMargins(0, 6, 0, 0);
    label->setAlignment(Qt::AlignLeading | Qt::AlignTop);
    m_code = new TopicCode;

    const QFont mono = UIType::monospaced(13);
    m_topic = new QLabel;
    m_topic->setTextFormat(Qt::PlainText);
    m_topic->setFont(mono);
    m_topic->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    m_copy = new ActionButton(ActionKind::small, L(QStringLiteral("コピー")));
    m_renew = new ActionButton(ActionKind::small, L(QStringLiteral("作り直す")));
    connect(m_copy, &QAbstractButton::clicked, this, &NotifySettings::copyTopic);
    connect(m_renew, &QAbstractButton::clicked, this, &NotifySettings::renewTopic);

    m_test = new ActionButton(ActionKind::small, L(QStringLiteral("テスト通知を送信")));
    // The topic is read at the click, so a renewed one is used at once.
    connect(m_test, &QAbstractButton::clicked, this, [this] { m_push.sendTest(m_model.settings().pushTopic); });
    m_result = new PushResultLine(m_push.result());
    auto* testRow = new QWidget;
    testRow->setMinimumHeight(24);
    auto* testLayout = new QHBoxLayout(testRow);
    testLayout->setContentsMargins(0, 0, 0, 0);
    testLayout->setSpacing(10);
    testLayout->addWidget(m_test, 0, Qt::AlignVCenter);
    testLayout->addWidget(m_result, 1, Qt::AlignVCenter);

    auto* note = new TextLabel(
        L(QStringLiteral("iPhone の ntfy アプリで「＋」をタップし、送り先の名前を入力してください。iPhone "
                         "のカメラでこの QR を読み取ると、名前をコピーできます。")),
        UIType::note(), Theme::sub());
    note->setWrapping(true);

    auto* details = new QVBoxLayout;
    details->setSpacing(8);
    details->addWidget(FieldLayout::row({m_topic, m_copy, m_renew}, 8), 0, Qt::AlignLeading);
    details->addWidget(testRow);
    details->addWidget(note);

    m_destination = new QWidget;
    auto* block = new QHBoxLayout(m_destination);
    block->setContentsMargins(0, 0, 0, 0);
    block->setSpacing(14);
    block->addWidget(label, 0, Qt::AlignTop);
    block->addWidget(m_code, 0, Qt::AlignTop);
    block->addLayout(details, 1);
    return m_destination;
}

void NotifySettings::refresh()
{
    const Settings& settings = m_model.settings();
    for (auto it = m_macBoxes.cbegin(); it != m_macBoxes.cend(); ++it)
        it.value()->setChecked(settings.macEvents.contains(it.key()));
    for (auto it = m_phoneBoxes.cbegin(); it != m_phoneBoxes.cend(); ++it) {
        // The stored choice stays visible while push is off. The box is only disabled, so
        // switching push on brings the same events back.
        it.value()->setChecked(settings.phoneEvents.contains(it.key()));
        it.value()->setEnabled(settings.pushEnabled);
    }
    for (QWidget* cell : m_phoneCells)
        Themed::setOpacity(cell, settings.pushEnabled ? 1 : dimmed);
    m_pushSwitch->setChecked(settings.pushEnabled);
    // Disabling the block disables its children too. The buttons' own setEnabled calls, below and
    // in refreshResult, are remembered but take effect only while the block is enabled.
    m_destination->setEnabled(settings.pushEnabled);
    Themed::setOpacity(m_destination, settings.pushEnabled ? 1 : dimmed);

    const QString topic = settings.pushTopic;
    m_topic->setText(topic.isEmpty() ? QStringLiteral("—") : topic);
    m_code->setTopic(topic);
    m_copy->setEnabled(!topic.isEmpty());
    refreshResult();
}

void NotifySettings::refreshResult()
{
    m_result->setResult(m_push.result());
    // A test needs a stored topic and no send in progress. resultChanged leads back here, so the
    // button is enabled again once the result is no longer sending.
    m_test->setEnabled(m_push.result().kind != PushResult::Kind::sending && !m_model.settings().pushTopic.isEmpty());
}

void NotifySettings::setEvent(NotifyEvent event, bool phone, bool on)
{
    // phone picks the set and on the operation: setEvent(event, true, false) takes the event out
    // of phoneEvents and leaves macEvents as it is.
    m_model.editSettings([&](Settings& s) {
        NotifyEvents& events = phone ? s.phoneEvents : s.macEvents;
        if (on)
            events.insert(event);
        else
            events.erase(event);
    });
}

void NotifySettings::setPush(bool on)
{
    // A valid stored topic is kept, so switching off and on again keeps the destination.
    if (on && !PushSender::isValidTopic(m_model.settings().pushTopic))
        m_model.editSettings([](Settings& s) { s.pushTopic = PushSender::newTopic(); });
    // The topic is stored first, so push is not switched on over an unusable one.
    m_model.editSettings([on](Settings& s) { s.pushEnabled = on; });
    // This sets the switch to the stored value even if the edit brings no settingsChanged.
    refresh();
}

void NotifySettings::copyTopic()
{
    QClipboard* clipboard = QGuiApplication::clipboard();
    clipboard->clear();
    // The name comes from the settings, not from the label, which shows a dash for an empty topic.
    clipboard->setText(m_model.settings().pushTopic);
}

void NotifySettings::renewTopic()
{
    // The question comes first because a phone subscribed to the old name does not receive what is
    // sent to the new one.
    if (!Alerts::confirmNewTopic())
        return;
    m_model.editSettings([](Settings& s) { s.pushTopic = PushSender::newTopic(); });
}

void NotifySettings::openGuide()
{
    // While m_guide points to a dialog, no second one is opened; without a factory there is
    // nothing to show.
    if (m_guide || !guideFactory())
        return;
    // The dialog is made before its content because the factory is given the callback that closes
    // it. The callback holds a QPointer, so a call after the dialog is destroyed does nothing.
    auto* sheet = new QDialog(window());
    // Closing the guide only closes it; nothing is stored.
    SheetDialog::setUp(*sheet, guideFactory()([sheet = QPointer<QDialog>(sheet)] {
        if (sheet)
            sheet->close();
    }));
    m_guide = sheet;
    sheet->show();
}
