#pragma once

#include "model/RunConditions.h"
#include "ui/Binding.h"

#include <QWidget>

class QCheckBox;
class QComboBox;

// The editor in the conditions popover: four check boxes, each with its note. Every click writes
// the bound conditions at once.
class ConditionsEditor : public QWidget {
    Q_OBJECT

public:
    explicit ConditionsEditor(Binding<RunConditions> conditions, QWidget* parent = nullptr);

    void refresh();

    QCheckBox* untilIdle() const { return m_untilIdle; }
    QCheckBox* battery() const { return m_battery; }
    QComboBox* floorPicker() const { return m_floor; }
    QCheckBox* whileOnPower() const { return m_power; }
    QCheckBox* whileExternalDisplay() const { return m_display; }

    // The quiet condition's note, with the idle check's numbers.
    static QString idleNote();

private:
    QWidget* item(QWidget* control, const QString& note);
    void edit(const std::function<void(RunConditions&)>& change);

    Binding<RunConditions> m_conditions;
    QCheckBox* m_untilIdle;
    QCheckBox* m_battery;
    QComboBox* m_floor;
    QCheckBox* m_power;
    QCheckBox* m_display;
};
