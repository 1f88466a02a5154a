#pragma once

#include "graphs/GraphPanel.h"
#include "services/Sample.h"
#include "ui/ElidedLabel.h"

#include <QList>
#include <QWidget>

#include <optional>

class GraphLegend;
class GraphReadout;
class TextLabel;

// Everything recorded for one run: its title, the legend, the values at the pointer and up to
// three panels on one time axis (temperatures, battery level, CPU load). With at most one sample
// there is only the title and a note. It keeps nothing but the samples it was given and the hover
// time, which every panel shares.
class GraphView : public QWidget {
    Q_OBJECT

public:
    static constexpr int viewWidth = 600;
    static constexpr int padding = 20;
    static constexpr int spacing = 10;
    static constexpr int panelSpacing = 12;

    GraphView(const QString& title, QList<Sample> samples, QWidget* parent = nullptr);

    void setSamples(QList<Sample> samples);
    const QList<Sample>& samples() const { return m_samples; }
    std::optional<QDateTime> hover() const { return m_hover; }
    void setHover(const std::optional<QDateTime>& hover);

    ElidedLabel* title() const { return m_title; }
    TextLabel* note() const { return m_note; }
    GraphLegend* legend() const { return m_legend; }
    GraphReadout* readout() const { return m_readout; }
    // The panels on show, top to bottom.
    QList<GraphPanel*> panels() const;

    // A sample's time as the read-out shows it: "21:07" in the current time zone.
    static QString clock(const QDateTime& time);
    // The panels the samples give, top to bottom.
    static QList<GraphPanel::Content> charts(const QList<Sample>& samples);
    // The sample closest in time to `hover`, the earlier on a tie.
    static std::optional<qsizetype> nearest(const QList<Sample>& samples, const std::optional<QDateTime>& hover);
    // The read-out's text; none for the hint.
    static std::optional<QString> readoutText(const QList<Sample>& samples, const std::optional<QDateTime>& hover);
    // a, a+s, a+2s … while not above b.
    static QList<double> steps(double a, double b, double s);

private:
    void refreshReadout();

    QList<Sample> m_samples;
    std::optional<QDateTime> m_hover;
    // One line, cut with an ellipsis: a long title never widens the view.
    ElidedLabel* m_title;
    TextLabel* m_note;
    GraphLegend* m_legend;
    GraphReadout* m_readout;
    QList<GraphPanel*> m_panels; // temperature, battery level, CPU
};
