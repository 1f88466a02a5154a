#include "presets/PresetsTab.h"

#include "engine/AppModel.h"
#include "ui/TextLabel.h"
#include "ui/Theme.h"
#include "ui/UIType.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

PresetsTab::PresetsTab(AppModel& model, QWidget* parent) : QWidget(parent), m_model(model)
{
    auto* listBox = new QWidget;
    listBox->setFixedWidth(listWidth);
    m_list = new QVBoxLayout(listBox);
    m_list->setContentsMargins(12, 12, 12, 12);
    m_list->setSpacing(6);
    m_list->addStretch();

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addWidget(listBox, 0, Qt::AlignTop);
    row->addStretch();
    setFixedWidth(totalWidth);

    connect(&model, &AppModel::presetsChanged, this, &PresetsTab::refresh);
    refresh();
}

void PresetsTab::refresh()
{
    qDeleteAll(m_names);
    m_names.clear();
    const QList<UserPreset> presets = m_model.presets();
    for (qsizetype i = 0; i < presets.size(); ++i) {
        auto* name = new TextLabel(presets.at(i).displayName(), UIType::body(), Theme::ink());
        m_list->insertWidget(static_cast<int>(i), name);
        m_names << name;
    }
}
