/*
 * Turns a run's samples into a legend, a read-out line and up to three charts on one time axis.
 * setSamples() is the entry for new data: it decides what is shown, asks charts() for the contents
 * in panel order and hands them to three panels that are made once and reused. The pointer goes
 * the other way: a panel writes the hover time through its binding into setHover(), which repaints
 * the panels and rebuilds the read-out from the nearest sample. The static functions read no state
 * of the view.
 */
#include "graphs/GraphView.h"

#include "graphs/GraphLegend.h"
#include "graphs/GraphReadout.h"
#include "graphs/GraphStyle.h"
#include "model/L.h"
#include "model/ReadingText.h"
#include "ui/ElidedLabel.h"
#include "ui/TextLabel.h"
#include "ui/Theme.h"
#include "ui/Themed.h"
#include "ui/UIType.h"

#include <QLocale>
#include <QVBoxLayout>

#include <algorithm>
#include <array>
#include <cmath>

namespace {

const QString ideographicSpace = QStringLiteral("\u3000");

// One finite value is enough. The legend, the temperature panel and the read-out all use this
// test, so they show or leave out temperatures together.
bool anyChip(const QList<Sample>& samples)
{
    return std::any_of(samples.cbegin(), samples.cend(), [](const Sample& s) { return GraphData::finite(s.chip); });
}

bool anyClosed(const QList<Sample>& samples)
{
    return std::any_of(samples.cbegin(), samples.cend(), [](const Sample& s) { return s.closed; });
}

// Samples without a percent are passed over. If none has one the result is empty, which is what
// drops the battery panel.
std::optional<qint64> lowestPercent(const QList<Sample>& samples)
{
    std::optional<qint64> low;
    for (const Sample& sample : samples) {
        if (sample.pct)
            low = std::min(low.value_or(*sample.pct), *sample.pct);
    }
    return low;
}

// A dash stands where there is no whole number to show, so a missing reading is not mistaken for
// 0%.
QString percent(std::optional<double> value)
{
    const std::optional<qint64> whole = ReadingText::whole(value);
    return whole ? QString::number(*whole) + QStringLiteral("%") : QStringLiteral("—");
}

// Sets only what all lines need; width, label and area keep the struct's defaults until charts()
// changes them.
GraphPanel::Line line(const QList<Sample>& samples, const QList<int>& segments, const QString& id, const QString& name,
                      const ColorPair& color, const GraphData::Picker& pick)
{
    GraphPanel::Line result;
    result.id = id;
    result.name = name;
    result.points = GraphData::points(samples, segments, pick);
    result.color = color;
    return result;
}

} // namespace

GraphView::GraphView(const QString& title, QList<Sample> samples, QWidget* parent)
    : QWidget(parent), m_title(new ElidedLabel(title, UIType::body(), Theme::ink())),
      m_note(
          new TextLabel(L(QStringLiteral("この回の記録はありません。「様子を読む間隔」がオフのあいだは記録しません。")),
                        UIType::note(), Theme::sub())),
      m_legend(new GraphLegend), m_readout(new GraphReadout)
{
    setAutoFillBackground(true);
    Themed::setColor(this, QPalette::Window, Theme::ground());
    setFixedWidth(viewWidth);
    m_note->setWrapping(true);
    m_note->setAlignment(Qt::AlignLeading | Qt::AlignTop);
    m_note->setFixedSize(viewWidth - 2 * padding, 120);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(padding, padding, padding, padding);
    column->setSpacing(spacing);
    // Ties the view's smallest and largest size to the layout's, so its height follows the panels
    // being shown or hidden.
    column->setSizeConstraint(QLayout::SetMinAndMaxSize);
    column->addWidget(m_title);
    column->addWidget(m_note);
    column->addWidget(m_legend);
    column->addWidget(m_readout);
    auto* charts = new QVBoxLayout;
    charts->setContentsMargins(0, 0, 0, 0);
    charts->setSpacing(panelSpacing);
    // The hover time lives in the view alone. Panels read it through the first function and write
    // it through the second, which is how a move over one panel reaches the others.
    const GraphPanel::Hover hover{[this] { return m_hover; }, [this](const auto& time) { setHover(time); }};
    for (int i = 0; i < 3; ++i) {
        auto* panel = new GraphPanel(hover);
        m_panels.append(panel);
        charts->addWidget(panel);
    }
    column->addLayout(charts);
    // Has to come last: it uses the note, the legend, the read-out and all three panels.
    setSamples(std::move(samples));
}

QList<GraphPanel*> GraphView::panels() const
{
    QList<GraphPanel*> shown;
    for (GraphPanel* panel : m_panels) {
        // isHidden() tells whether the panel itself was hidden. isVisible() would be false for
        // every panel while the window is not on screen yet.
        if (!panel->isHidden())
            shown.append(panel);
    }
    return shown;
}

void GraphView::setSamples(QList<Sample> samples)
{
    m_samples = std::move(samples);
    // A single sample gives no stretch of time to draw, so it is treated like an empty run.
    const bool empty = m_samples.size() <= 1;
    m_note->setVisible(empty);
    QList<GraphLegend::Entry> entries;
    if (!empty && anyChip(m_samples)) {
        entries.append({GraphStyle::chip(), QSizeF(14, 2), 1, L(QStringLiteral("チップ"))});
        entries.append({GraphStyle::ssd(), QSizeF(14, 2), 1, QStringLiteral("SSD")});
        entries.append({GraphStyle::bat(), QSizeF(14, 2), 1, L(QStringLiteral("バッテリー"))});
    }
    if (!empty && anyClosed(m_samples))
        entries.append({GraphStyle::closed(), QSizeF(14, 10), 2, L(QStringLiteral("閉じていた"))});
    m_legend->setEntries(entries);
    m_legend->setVisible(!entries.isEmpty());
    m_readout->setVisible(!empty);
    QList<GraphPanel::Content> contents = empty ? QList<GraphPanel::Content>() : charts(m_samples);
    // The same three panels are kept and shown as the samples ask; charts() gives them in order.
    const std::array<bool, 3> shown{!empty && anyChip(m_samples), !empty && lowestPercent(m_samples).has_value(),
                                    !empty};
    qsizetype next = 0;
    for (int i = 0; i < 3; ++i) {
        m_panels[i]->setVisible(shown[size_t(i)]);
        if (shown[size_t(i)])
            m_panels[i]->setContent(contents[next++]);
    }
    refreshReadout();
}

void GraphView::setHover(const std::optional<QDateTime>& hover)
{
    // Pointer moves that leave the time as it was cost no repaint.
    if (hover == m_hover)
        return;
    m_hover = hover;
    for (GraphPanel* panel : m_panels)
        panel->update();
    refreshReadout();
}

void GraphView::refreshReadout()
{
    const std::optional<QString> text = readoutText(m_samples, m_hover);
    if (text)
        m_readout->setText(*text, Theme::ink());
    else
        m_readout->setText(L(QStringLiteral("グラフにマウスを重ねると、その時刻の値を表示します")), Theme::sub());
}

QString GraphView::clock(const QDateTime& time)
{
    // The C locale keeps plain digits and the 24-hour form whatever the user's locale is.
    static const QLocale posix = QLocale::c();
    return posix.toString(time.toLocalTime(), QStringLiteral("H:mm"));
}

QList<double> GraphView::steps(double a, double b, double s)
{
    QList<double> result;
    // Written as negations so that NaN also ends here with an empty list, as do a step of zero and
    // a range upside down.
    if (!(s > 0) || !(b >= a))
        return result;
    const double count = std::floor((b - a) / s);
    // Each value is worked out from its index, so rounding errors do not add up. steps(40, 100,
    // 20) has a count of 3 and gives 40, 60, 80, 100; steps(45, 100, 20) stops at 85.
    for (double i = 0; i <= count; ++i)
        result.append(a + i * s);
    return result;
}

QList<GraphPanel::Content> GraphView::charts(const QList<Sample>& samples)
{
    const QList<int> segments = GraphData::segments(samples);
    const QList<ClosedSpan> spans = GraphData::closedSpans(samples);
    const GraphData::TimeRange range = GraphData::timeRange(samples);
    const bool temperatures = anyChip(samples);
    QList<GraphPanel::Content> result;
    // Each panel gets the same spans and time range, which keeps the charts lined up under each
    // other and lets one hover time mark the same place in all.
    auto panel = [&](const QString& title, const GraphData::ValueRange& domain, const QString& unit, int height) {
        GraphPanel::Content content;
        content.title = title;
        content.spans = spans;
        content.xDomain = range;
        content.yDomain = domain;
        content.unit = unit;
        content.height = height;
        return content;
    };
    const QString celsius = QStringLiteral("℃");
    const QString percentSign = QStringLiteral("%");
    if (temperatures) {
        const GraphData::ValueRange domain = GraphData::tempDomain(samples);
        GraphPanel::Content content = panel(L(QStringLiteral("温度")), domain, celsius, 220);
        content.lines = {
            line(samples, segments, QStringLiteral("chip"), L(QStringLiteral("チップ")), GraphStyle::chip(),
                 [](const Sample& s) { return s.chip; }),
            line(samples, segments, QStringLiteral("ssd"), QStringLiteral("SSD"), GraphStyle::ssd(),
                 [](const Sample& s) { return s.ssd; }),
            line(samples, segments, QStringLiteral("bat"), L(QStringLiteral("バッテリー")), GraphStyle::bat(),
                 [](const Sample& s) { return s.bat; }),
        };
        for (GraphPanel::Line& each : content.lines)
            each.label = true;
        content.ticks = steps(domain.lower, domain.upper, 20);
        content.guides = {85, 95};
        result.append(content);
    }
    // Battery and CPU are low strips beneath a temperature chart and grow taller when they are the
    // only charts.
    const int small = temperatures ? 48 : 110;
    if (const std::optional<qint64> low = lowestPercent(samples)) {
        // A negative percent of a damaged file counts as empty, so the ticks stay few.
        const double lower = double(std::min<qint64>((std::max<qint64>(*low, 0) / 10) * 10, 70));
        GraphPanel::Content content = panel(L(QStringLiteral("バッテリー残量")), {lower, 100}, percentSign, small);
        GraphPanel::Line pct = line(samples, segments, QStringLiteral("pct"), L(QStringLiteral("残量")),
                                    GraphStyle::chip(), [](const Sample& s) -> std::optional<double> {
                                        if (!s.pct)
                                            return std::nullopt;
                                        return double(*s.pct);
                                    });
        pct.width = 1.5;
        pct.area = true;
        content.lines = {pct};
        // The low strip has room for its two ends only. The tall one steps by 20 from a low start
        // and by 10 otherwise: 40 gives 40, 60, 80, 100 and 70 gives 70, 80, 90, 100.
        content.ticks = temperatures ? QList<double>{lower, 100} : steps(lower, 100, lower <= 40 ? 20 : 10);
        result.append(content);
    }
    GraphPanel::Content cpu = panel(QStringLiteral("CPU"), {0, 100}, percentSign, small);
    GraphPanel::Line load = line(samples, segments, QStringLiteral("cpu"), QStringLiteral("CPU"), GraphStyle::chip(),
                                 [](const Sample& s) { return s.cpu; });
    load.width = 1.5;
    load.area = true;
    cpu.lines = {load};
    cpu.ticks = temperatures ? QList<double>{0, 100} : QList<double>{0, 50, 100};
    // The CPU panel is added for any samples and always last, so the time labels sit at the bottom
    // of the stack.
    cpu.showTime = true;
    result.append(cpu);
    return result;
}

// Looks at every sample, so the result does not rely on their order in time. No hover or no
// samples gives no index.
std::optional<qsizetype> GraphView::nearest(const QList<Sample>& samples, const std::optional<QDateTime>& hover)
{
    if (!hover || samples.isEmpty())
        return std::nullopt;
    const double at = GraphData::seconds(*hover);
    qsizetype best = 0;
    double bestDistance = std::fabs(GraphData::seconds(samples.first().t) - at);
    for (qsizetype i = 1; i < samples.size(); ++i) {
        const double distance = std::fabs(GraphData::seconds(samples[i].t) - at);
        // The strict comparison keeps the first of two equally near samples: with samples at 10
        // and 20 seconds, a hover at 15 stays with the one at 10.
        if (distance < bestDistance) {
            best = i;
            bestDistance = distance;
        }
    }
    return best;
}

std::optional<QString> GraphView::readoutText(const QList<Sample>& samples, const std::optional<QDateTime>& hover)
{
    const std::optional<qsizetype> index = nearest(samples, hover);
    if (!index)
        return std::nullopt;
    const Sample& sample = samples[*index];
    QString text = clock(sample.t);
    if (sample.closed)
        text += L(QStringLiteral("（閉じていた）"));
    QStringList parts;
    // Asked of all samples, not just the one at the pointer, so the temperature part does not come
    // and go as the pointer moves; a single missing value is left to ReadingText::temp().
    if (anyChip(samples)) {
        parts << L(QStringLiteral("チップ %@・SSD %@・バッテリー %@"), ReadingText::temp(sample.chip),
                   ReadingText::temp(sample.ssd), ReadingText::temp(sample.bat));
    }
    const std::optional<double> pct = sample.pct ? std::optional<double>(*sample.pct) : std::nullopt;
    parts << L(QStringLiteral("残量 %@"), percent(pct));
    parts << QStringLiteral("CPU ") + percent(sample.cpu);
    return text + ideographicSpace + parts.join(ideographicSpace);
}
