#pragma once

#include <QWidget>

#include <functional>

class SampleRecorder;
class SparkChart;

// The chip temperature chart under the temperature line, lined up with the readings' values.
// It follows the sample recorder and takes no room until there is a line to draw; a
// click runs `open`.
class SparkRow : public QWidget {
    Q_OBJECT

public:
    SparkRow(SampleRecorder& recorder, std::function<void()> open, QWidget* parent = nullptr);

    SparkChart* chart() const { return m_chart; }

protected:
    bool event(QEvent* event) override;

private:
    void refresh();

    SampleRecorder& m_recorder;
    std::function<void()> m_open;
    SparkChart* m_chart;
};
