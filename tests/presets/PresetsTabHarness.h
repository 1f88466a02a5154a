#pragma once

#include "presets/PresetEditor.h"
#include "presets/PresetListRow.h"
#include "presets/PresetsTab.h"
#include "views/ViewTest.h"

#include <QTest>
#include <QUndoStack>
#include <QVBoxLayout>

#include <memory>

// The presets tab in a window of its own with the window's undo stack, as the settings window
// holds it.
class PresetsTabHarness : public ViewTest {
protected:
    void TearDown() override
    {
        m_window.reset();
        ViewTest::TearDown();
    }

    static RunSpec durationSpec(const QString& key)
    {
        RunSpec spec;
        spec.durationKey = key;
        return spec;
    }

    // Presets named by the given names, in that order.
    QList<UserPreset> addPresets(AppModel& m, const QStringList& names, RunSpec spec = durationSpec("2"))
    {
        for (qsizetype i = names.size(); i-- > 0;) // new presets go first
            m.addPreset(names.at(i), QStringLiteral("coffee"), spec, nullptr);
        return m.presets();
    }

    PresetsTab& showTab(AppModel& m)
    {
        m_window = std::make_unique<QWidget>();
        m_undo = new QUndoStack(m_window.get());
        auto* column = new QVBoxLayout(m_window.get());
        column->setContentsMargins(0, 0, 0, 0);
        column->setSizeConstraint(QLayout::SetFixedSize);
        m_tab = new PresetsTab(m, m_apps);
        column->addWidget(m_tab);
        m_window->show();
        WidgetShots::settle();
        return *m_tab;
    }

    bool activate()
    {
        m_window->activateWindow();
        return QTest::qWaitForWindowActive(m_window.get());
    }

    QStringList names(const AppModel& m) const
    {
        QStringList list;
        for (const UserPreset& preset : m.presets())
            list << preset.name;
        return list;
    }

    // The tab's rows in the model's order, each with its position.
    void expectRowsFollowTheModel(const AppModel& m) const
    {
        WidgetShots::settle();
        const QList<UserPreset> presets = m.presets();
        const QList<PresetListRow*> rows = m_tab->rows();
        ASSERT_EQ(rows.size(), presets.size());
        for (qsizetype i = 0; i < rows.size(); ++i) {
            EXPECT_EQ(rows.at(i)->preset(), presets.at(i));
            EXPECT_EQ(rows.at(i)->index(), i);
            if (i > 0) {
                EXPECT_LT(rows.at(i - 1)->y(), rows.at(i)->y());
            }
        }
    }

    std::unique_ptr<QWidget> m_window;
    QUndoStack* m_undo = nullptr;
    PresetsTab* m_tab = nullptr;
};
