#pragma once

#include "ui/Binding.h"

#include <QList>
#include <QString>
#include <QWidget>

#include <utility>

class QAbstractButton;

// A row of segments on a rounded track; the selected one is filled with the accent colour. The
// value lives behind a binding; refresh() shows a changed value.
class SegmentedChoiceBase : public QWidget {
    Q_OBJECT

public:
    explicit SegmentedChoiceBase(const QStringList& labels, QWidget* parent = nullptr);

    QList<QAbstractButton*> segments() const { return m_segments; }
    // The segments shown selected; several when equal values are offered.
    QList<int> selectedIndexes() const;

    void refresh();

protected:
    virtual bool isSelected(int index) const = 0;
    virtual void choose(int index) = 0;
    void paintEvent(QPaintEvent* event) override;

private:
    QList<QAbstractButton*> m_segments;
};

template <typename T> class SegmentedChoice : public SegmentedChoiceBase {
public:
    SegmentedChoice(QList<std::pair<T, QString>> options, Binding<T> selection, QWidget* parent = nullptr)
        : SegmentedChoiceBase(labelsOf(options), parent), m_options(std::move(options)),
          m_selection(std::move(selection))
    {
        refresh();
    }

protected:
    bool isSelected(int index) const override { return m_selection.get() == m_options.at(index).first; }
    void choose(int index) override { m_selection.set(m_options.at(index).first); }

private:
    static QStringList labelsOf(const QList<std::pair<T, QString>>& options)
    {
        QStringList labels;
        for (const auto& option : options)
            labels << option.second;
        return labels;
    }

    QList<std::pair<T, QString>> m_options;
    Binding<T> m_selection;
};
