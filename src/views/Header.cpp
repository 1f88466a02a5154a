/*
 * Lays out the bar as one row of fixed height and turns a click on its settings button into a tab
 * choice in the model, followed by a request to the shell.
 */
#include "views/Header.h"

#include "engine/AppModel.h"
#include "model/AppInfo.h"
#include "model/L.h"
#include "presets/HistoryButton.h"
#include "ui/IconButton.h"
#include "ui/Layout.h"
#include "ui/MIcon.h"
#include "ui/ShellActions.h"
#include "ui/TextLabel.h"
#include "ui/Theme.h"
#include "ui/UIType.h"
#include "views/ClockText.h"

#include <QHBoxLayout>

// The parts are made without a parent; adding them to the row makes them children of this widget,
// which then deletes them.
Header::Header(AppModel& model, SampleRecorder& samples, QWidget* parent)
    : QWidget(parent), m_model(model), m_name(new TextLabel(AppInfo::name(), UIType::heading())),
      m_clock(new ClockText), m_history(new HistoryButton(model, samples)),
      m_settings(new IconButton(QStringLiteral("settings"), 20, 32, Theme::sub()))
{
    auto* icon = new MIcon(QStringLiteral("coffee"), 20, true);
    icon->setColor(Theme::accent());
    m_settings->setHelp(L(QStringLiteral("設定（⌘,）")), L(QStringLiteral("設定")));
    connect(m_settings, &QAbstractButton::clicked, this, &Header::openSettings);

    auto* row = new QHBoxLayout(this);
    // The window's own buttons are in the desktop's title bar, so the row starts at the margin.
    row->setContentsMargins(Layout::margin, 0, 16, 0);
    row->setSpacing(8);
    row->addWidget(icon, 0, Qt::AlignVCenter);
    row->addWidget(m_name, 0, Qt::AlignVCenter);
    row->addStretch(1);
    row->addWidget(m_clock, 0, Qt::AlignVCenter);
    row->addWidget(m_history, 0, Qt::AlignVCenter);
    row->addWidget(m_settings, 0, Qt::AlignVCenter);
    setFixedHeight(40);
}

void Header::openSettings()
{
    // The tab is set before the window is requested, so the settings come up on the general tab
    // whichever tab was chosen last.
    m_model.setSettingsTab(SettingsTab::general);
    ShellActions::showSettings();
}
