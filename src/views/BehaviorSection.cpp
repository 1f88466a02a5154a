/*
 * Builds a form column whose controls are bound to the model's settings through getter and setter
 * pairs. A control reads the current settings through its getter and sends a change through
 * AppModel::editSettings. When the model emits settingsChanged, refresh re-reads the display, end
 * action, dimming and condition controls, so changes made elsewhere reach them too. The lid and
 * notification rows are given their own sources and are not touched by refresh.
 */
#include "views/BehaviorSection.h"

#include "engine/AppModel.h"
#include "model/Edition.h"
#include "model/L.h"
#include "ui/ConditionsField.h"
#include "ui/DimMinutesMenu.h"
#include "ui/Layout.h"
#include "ui/SegmentedChoice.h"
#include "ui/Themed.h"
#include "views/FieldRow.h"
#include "views/LidSection.h"
#include "views/NotificationOffRow.h"
#include "views/SectionTitle.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace {

constexpr qreal offOpacity = 0.4;

} // namespace

BehaviorSection::BehaviorSection(AppModel& model, SystemWatch& system, Notifier& notifier, QWidget* parent)
    : QWidget(parent), m_model(model)
{
    m_title = new SectionTitle(L(QStringLiteral("動き方")),
                               Edition::hasLid ? L(QStringLiteral("閉じたときの設定以外は次回も引き継ぎます"))
                                               : L(QStringLiteral("次回も引き継ぎます")));
    m_title->setContentsMargins(0, 0, 0, 2);
    // The setter replaces the whole conditions value in one edit, so the field must pass back the
    // parts it did not change as well.
    m_conditions = new ConditionsField(Binding<RunConditions>{
        [this] { return m_model.settings().conditions; },
        [this](const RunConditions& c) { m_model.editSettings([&](Settings& s) { s.conditions = c; }); }});

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    column->addWidget(m_title, 0, Qt::AlignLeading);
    column->addWidget(new FieldRow(L(QStringLiteral("ディスプレイ")), Layout::labelWidth, makeDisplayRow()));
    column->addWidget(new FieldRow(L(QStringLiteral("終わったら")), Layout::labelWidth, makeThenRow()));
    column->addWidget(new FieldRow(L(QStringLiteral("条件")), Layout::labelWidth, m_conditions));
    // The title's note depends on the same flag, since it excepts the lid setting only where this
    // section exists.
    if (Edition::hasLid) {
        m_lid = new LidSection(model, system);
        column->addWidget(m_lid);
    }
    m_notifications = new NotificationOffRow(notifier);
    column->addWidget(m_notifications);

    connect(&m_model, &AppModel::settingsChanged, this, &BehaviorSection::refresh);
    // refresh also reads isBusy, so a change of the busy state has to trigger it as well as a
    // change of settings.
    connect(&m_model, &AppModel::busyMessageChanged, this, &BehaviorSection::refresh);
    // Runs last because refresh uses the display, end action, dimming and condition controls
    // without null checks.
    refresh();
}

QWidget* BehaviorSection::makeDisplayRow()
{
    QList<std::pair<DisplayChoice, QString>> options;
    for (const DisplayChoice choice : allDisplayChoices)
        options.append({choice, label(choice)});
    m_display = new SegmentedChoice<DisplayChoice>(
        options, Binding<DisplayChoice>{
                     [this] { return m_model.settings().display(); },
                     [this](const DisplayChoice& c) { m_model.editSettings([&](Settings& s) { s.setDisplay(c); }); }});
    m_dim = new DimMinutesMenu(Binding<int>{
        [this] { return m_model.settings().dimMinutes; },
        [this](const int& minutes) { m_model.editSettings([&](Settings& s) { s.dimMinutes = minutes; }); }});
    auto* box = new QWidget;
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    row->addWidget(m_display, 0, Qt::AlignVCenter);
    row->addWidget(m_dim, 0, Qt::AlignVCenter);
    // A fixed size keeps the pair at its ideal width; the policy has no height-for-width, so
    // FieldLayout::addContent puts the free space after it.
    box->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    return box;
}

QWidget* BehaviorSection::makeThenRow()
{
    QList<std::pair<ThenAction, QString>> options;
    for (const ThenAction action : allCases<ThenAction>())
        options.append({action, shortLabel(action)});
    m_then = new SegmentedChoice<ThenAction>(
        options, Binding<ThenAction>{
                     [this] { return m_model.settings().thenAction; },
                     [this](const ThenAction& a) { m_model.editSettings([&](Settings& s) { s.thenAction = a; }); }});
    return m_then;
}

// The minutes menu stays in place when the display is not dimmed, so the row keeps its layout.
void BehaviorSection::refresh()
{
    m_display->refresh();
    m_then->refresh();
    m_dim->refresh();
    const bool dim = m_model.settings().display() == DisplayChoice::dim;
    // Enabling follows the display choice alone, while opacity also follows the busy state: with
    // dimming chosen and the model busy, the menu stays enabled here but is drawn at 0.4.
    m_dim->setEnabled(dim);
    // Faded whenever it takes no clicks, the screen's busy time included.
    Themed::setOpacity(m_dim, dim && !m_model.isBusy() ? 1 : offOpacity);
    m_conditions->refresh();
}
