/*
 * Builds the form for the run conditions and keeps it in step with the bound value. A user's click
 * goes through edit(), which reads the current conditions, changes one field, writes the whole
 * value back and calls refresh(). refresh() then sets all the controls from what the binding
 * returns, so they show what was stored and not merely what was clicked. The handlers listen to
 * signals that only user actions send, which keeps refresh() from triggering another write.
 */
#include "ui/ConditionsEditor.h"

#include "model/L.h"
#include "ui/TextLabel.h"
#include "ui/Theme.h"
#include "ui/UIType.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace {

constexpr int editorWidth = 400;
constexpr int noteIndent = 22; // lines the note up with the check box's title

QString whole(double value)
{
    // The cast drops the fraction, so 2.9 becomes "2".
    return QString::number(static_cast<qint64>(value));
}

QCheckBox* checkBox(const QString& text)
{
    auto* box = new QCheckBox(text);
    box->setFont(UIType::body());
    return box;
}

} // namespace

QString ConditionsEditor::idleNote()
{
    using namespace ConditionTuning;
    // Bytes are divided by 1000 for KB and seconds by 60 for minutes. The arguments fill the
    // placeholders in order, so they must follow the sentence. A hold of 90 seconds would read as
    // 1 minute.
    return L(QStringLiteral("CPU が %@% 未満、ネットワークが %@ KB/s 未満（%@秒の平均）の状態が %@分続いたら終えます"),
             whole(idleCPUPercent), whole(idleNetBytesPerSecond / 1000), whole(idleWindow), whole(idleHold / 60));
}

ConditionsEditor::ConditionsEditor(Binding<RunConditions> conditions, QWidget* parent)
    : QWidget(parent), m_conditions(std::move(conditions)),
      m_untilIdle(checkBox(L(QStringLiteral("処理が終わったら終える")))),
      m_battery(checkBox(L(QStringLiteral("バッテリーが")))), m_floor(new QComboBox),
      m_power(checkBox(L(QStringLiteral("電源アダプタ接続時だけスリープさせない")))),
      m_display(checkBox(L(QStringLiteral("外部ディスプレイ接続時だけスリープさせない"))))
{
    // Each item carries its floor as data; the handler and refresh() go by that number and not by
    // the label or the position.
    for (const qint64 floor : RunConditions::batteryChoices)
        m_floor->addItem(QString::number(floor) + QLatin1Char('%'), floor);
    m_floor->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    m_floor->setAccessibleName(L(QStringLiteral("バッテリーが")));

    auto* batteryRow = new QWidget;
    auto* batteryLayout = new QHBoxLayout(batteryRow);
    batteryLayout->setContentsMargins(0, 0, 0, 0);
    batteryLayout->setSpacing(6);
    batteryLayout->addWidget(m_battery, 0, Qt::AlignVCenter);
    batteryLayout->addWidget(m_floor, 0, Qt::AlignVCenter);
    batteryLayout->addWidget(new TextLabel(L(QStringLiteral("を切ったら終える")), UIType::body()), 0, Qt::AlignVCenter);
    batteryLayout->addStretch();

    const QString waitNote =
        L(QStringLiteral("外すと一時停止して待ち、再接続すると再開します。終了予定は変わりません"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(14);
    column->addWidget(new TextLabel(L(QStringLiteral("終わる・待つ条件")), UIType::bodyBold()));
    column->addWidget(item(m_untilIdle, idleNote()));
    column->addWidget(item(
        batteryRow, L(QStringLiteral("バッテリーで動いているときだけ。電源アダプタに接続している間は終えません"))));
    column->addWidget(item(m_power, waitNote));
    column->addWidget(item(m_display, waitNote));
    setFixedWidth(editorWidth);

    // clicked, unlike toggled, is not sent by setChecked(), so refresh() can set the box without
    // writing the conditions again.
    connect(m_untilIdle, &QCheckBox::clicked, this,
            [this](bool on) { edit([on](RunConditions& c) { c.untilIdle = on; }); });
    connect(m_battery, &QCheckBox::clicked, this, [this](bool on) {
        edit([on](RunConditions& c) {
            // Ticking keeps a floor that is already set and otherwise takes the default. Unticking
            // clears the optional, so a percentage chosen earlier is not remembered.
            c.batteryFloor =
                on ? std::optional<qint64>(c.batteryFloor.value_or(RunConditions::defaultBatteryFloor)) : std::nullopt;
        });
    });
    // activated is sent only for a user's choice. Choosing a percentage also switches the battery
    // condition on, since a floor that has a value is what ticks the box.
    connect(m_floor, &QComboBox::activated, this, [this](int index) {
        const qint64 floor = m_floor->itemData(index).toLongLong();
        edit([floor](RunConditions& c) { c.batteryFloor = floor; });
    });
    connect(m_power, &QCheckBox::clicked, this,
            [this](bool on) { edit([on](RunConditions& c) { c.whileOnPower = on; }); });
    connect(m_display, &QCheckBox::clicked, this,
            [this](bool on) { edit([on](RunConditions& c) { c.whileExternalDisplay = on; }); });
    refresh();
}

QWidget* ConditionsEditor::item(QWidget* control, const QString& note)
{
    // Made without a parent; the layout it is added to hands it, with the control and note inside,
    // to the editor, which then owns them.
    auto* box = new QWidget;
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(3);
    column->addWidget(control);
    auto* text = new TextLabel(note, UIType::note(), Theme::sub());
    text->setWrapping(true);
    text->setContentsMargins(noteIndent, 0, 0, 0);
    column->addWidget(text);
    return box;
}

void ConditionsEditor::edit(const std::function<void(RunConditions&)>& change)
{
    // Read afresh on each edit, so that changes made elsewhere to the other fields are not
    // overwritten with old values.
    RunConditions conditions = m_conditions.get();
    change(conditions);
    m_conditions.set(conditions);
    refresh();
}

void ConditionsEditor::refresh()
{
    const RunConditions c = m_conditions.get();
    m_untilIdle->setChecked(c.untilIdle);
    m_battery->setChecked(c.batteryFloor.has_value());
    // Silences the combo box until the function returns, so setting the index here notifies no
    // listener.
    const QSignalBlocker quiet(m_floor);
    // With no floor set the list shows the default while its box stays unticked. A floor that is
    // not among the choices makes findData() return -1, which leaves the list without a selection.
    m_floor->setCurrentIndex(m_floor->findData(c.batteryFloor.value_or(RunConditions::defaultBatteryFloor)));
    m_power->setChecked(c.whileOnPower);
    m_display->setChecked(c.whileExternalDisplay);
}
