#pragma once

#include "model/RunConditions.h"
#include "ui/Binding.h"
#include "ui/Popover.h"

#include <QPointer>
#include <QWidget>

class ActionButton;
class ConditionsEditor;
class ElidedLabel;

// The run conditions in one line: a "change" button that opens the editor in a popover, and a
// summary of the bound conditions. It keeps no copy; refresh() shows a value changed elsewhere.
class ConditionsField : public QWidget {
    Q_OBJECT

public:
    explicit ConditionsField(Binding<RunConditions> conditions, QWidget* parent = nullptr);

    void refresh();

    ActionButton* changeButton() const { return m_change; }
    ElidedLabel* summary() const { return m_summary; }
    bool isShown() const { return m_popover != nullptr; }
    ConditionsEditor* editor() const;

private:
    void toggle();
    void write(const RunConditions& conditions);

    Binding<RunConditions> m_conditions;
    ActionButton* m_change;
    ElidedLabel* m_summary;
    QPointer<Popover> m_popover;
};
