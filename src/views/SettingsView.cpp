/*
 * Builds the settings window's content and keeps it in step with the tab held by the model. A
 * click on a tab button only writes that tab to the model; settingsTabChanged then runs refresh(),
 * which marks the button and shows the page, so a change made elsewhere takes the same path. The
 * three pages are built up front and stay alive, so switching only changes their visibility.
 */
#include "views/SettingsView.h"

#include "engine/AppModel.h"
#include "model/L.h"
#include "presets/PresetsTab.h"
#include "ui/Theme.h"
#include "ui/Themed.h"
#include "ui/UIType.h"
#include "views/GeneralSettings.h"
#include "views/NotifySettings.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace {

constexpr int labelWidth = 150;
constexpr int columnWidth = 110;

// The bar's bottom edge: a one-pixel line across the full width.
class TabBar : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter(this).fillRect(QRect(0, height() - 1, width(), 1), Theme::line().now());
    }
};

} // namespace

SettingsTabButton::SettingsTabButton(const QString& title, QWidget* parent) : QAbstractButton(parent)
{
    setText(title);
    setCheckable(true);
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setSelected(false);
}

// The empty nextCheckState() keeps a click from toggling the button, so the mark moves only when
// refresh() passes the model's tab here.
void SettingsTabButton::setSelected(bool selected)
{
    setChecked(selected);
    setFont(selected ? UIType::bodyBold() : UIType::body());
    updateGeometry();
    update();
}

// Sized for the bold title, so selecting a tab never moves the others.
QSize SettingsTabButton::sizeHint() const
{
    const QFontMetrics bold(UIType::bodyBold());
    // With a bold height of 20 this gives 20 + 2 * 10 = 40 pixels.
    return {bold.horizontalAdvance(text()), bold.height() + 2 * padding};
}

void SettingsTabButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setFont(font());
    painter.setPen((isSelected() ? Theme::ink() : Theme::sub()).now());
    painter.drawText(rect(), Qt::AlignCenter | Qt::TextSingleLine, text());
    if (isSelected())
        painter.fillRect(QRect(0, height() - barHeight, width(), barHeight), Theme::accent().now());
    if (hasFocus()) {
        painter.setPen(QPen(Theme::accent().now(), 2));
        // The 2-pixel pen is centred on its path, so the 1-pixel inset keeps the whole stroke
        // inside the widget.
        painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), Theme::radius, Theme::radius);
    }
}

SettingsView::SettingsView(AppModel& model, const Services& services, QWidget* parent) : QWidget(parent), m_model(model)
{
    setFont(UIType::body());
    setAutoFillBackground(true);
    Themed::setColor(this, QPalette::Window, Theme::ground());
    Themed::setForeground(this, Theme::ink());

    m_general = new GeneralSettings(model, services.login, services.checker, labelWidth);
    m_presets = new PresetsTab(model, services.apps);
    m_notify = new NotifySettings(model, services.push, services.notifier, labelWidth, columnWidth);
    m_pages = {{SettingsTab::general, m_general}, {SettingsTab::presets, m_presets}, {SettingsTab::notify, m_notify}};

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // The view follows the ideal size of the tab shown, and the window follows the view.
    column->setSizeConstraint(QLayout::SetFixedSize);
    column->addWidget(makeBar());
    // A box layout skips hidden widgets, so only the visible page counts towards the fixed size.
    for (QWidget* page :
         {static_cast<QWidget*>(m_general), static_cast<QWidget*>(m_presets), static_cast<QWidget*>(m_notify)})
        column->addWidget(page, 0, Qt::AlignLeading | Qt::AlignTop);

    connect(&model, &AppModel::settingsTabChanged, this, &SettingsView::refresh);
    // The signal reports only later changes, so the first state is set by hand. Both maps must be
    // filled by now; without this call all three pages would show at once.
    refresh();
}

QWidget* SettingsView::makeBar()
{
    m_bar = new TabBar;
    auto* row = new QHBoxLayout(m_bar);
    row->setContentsMargins(24, 0, 24, 0);
    row->setSpacing(22);
    const std::pair<SettingsTab, QString> tabs[] = {{SettingsTab::general, L(QStringLiteral("一般"))},
                                                    {SettingsTab::presets, L(QStringLiteral("プリセット"))},
                                                    {SettingsTab::notify, L(QStringLiteral("通知"))}};
    for (const auto& [tab, title] : tabs) {
        auto* button = new SettingsTabButton(title);
        // The init-capture copies the tab, so each button keeps its own value after the loop ends.
        connect(button, &QAbstractButton::clicked, this, [this, tab = tab] { m_model.setSettingsTab(tab); });
        row->addWidget(button, 0, Qt::AlignVCenter);
        m_buttons.insert(tab, button);
    }
    row->addStretch();
    return m_bar;
}

void SettingsView::refresh()
{
    const SettingsTab shown = m_model.settingsTab();
    for (auto it = m_buttons.cbegin(); it != m_buttons.cend(); ++it)
        it.value()->setSelected(it.key() == shown);
    for (auto it = m_pages.cbegin(); it != m_pages.cend(); ++it)
        it.value()->setVisible(it.key() == shown);
}
