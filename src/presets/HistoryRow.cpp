/*
 * Lays out one past run as a time label, two or three text lines and three buttons, and turns
 * clicks into calls on the model or the graph windows. The constructor builds all of it from the
 * row's own copy of the entry, so the texts and the graph button stay as made; refresh() updates
 * the again button alone. The click handlers share one order: copy what is needed into locals,
 * call m_close, then act. The hover events set a flag that paintEvent() reads to draw the
 * background.
 */
#include "presets/HistoryRow.h"

#include "engine/AppModel.h"
#include "graphs/GraphWindows.h"
#include "model/L.h"
#include "services/SampleRecorder.h"
#include "services/SampleStore.h"
#include "ui/ActionButton.h"
#include "ui/ElidedLabel.h"
#include "ui/IconButton.h"
#include "ui/TextLabel.h"
#include "ui/Theme.h"
#include "ui/UIType.h"

#include <QHBoxLayout>
#include <QLocale>
#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

constexpr int whenWidth = 78;
constexpr int buttonFrame = 30;
constexpr qreal buttonIcon = 18;
constexpr qreal noGraphOpacity = 0.35;

// A line as tall as the fonts that draw it need, descent included: the role's rounded metrics may
// fall short of the Japanese face's line box by a fraction of a pixel, which cut the lowest pixels
// of a line.
void fitLine(ElidedLabel* label)
{
    // No line width is set, so the text is measured as one unbroken line in the label's own font.
    QTextLayout layout(label->text(), label->font());
    layout.beginLayout();
    const QTextLine line = layout.createLine();
    layout.endLayout();
    // Rounded up, never down: an ascent of 12.6 and a descent of 3.7 need 17 pixels, not 16. An
    // invalid line counts as 0, which leaves the label's size hint to decide.
    const int needed = line.isValid() ? int(std::ceil(line.ascent() + line.descent())) : 0;
    label->setFixedHeight(std::max(needed, label->sizeHint().height()));
}

QString formatted(const QDateTime& time, const QString& format)
{
    // The locale is fixed, so the system's own locale does not change how the time reads.
    return QLocale(QLocale::Japanese, QLocale::Japan).toString(time, format);
}

} // namespace

// close must hold a callable, since the click handlers call it unchecked. now is used here once
// for the time label, so "今日" does not turn into "昨日" in a row that stays up past midnight.
HistoryRow::HistoryRow(AppModel& model, SampleRecorder& samples, const HistoryEntry& entry, const QDateTime& now,
                       std::function<void()> close, QWidget* parent)
    : QWidget(parent), m_model(model), m_samples(samples), m_entry(entry), m_close(std::move(close)),
      m_when(new TextLabel(whenText(entry.startedAt, now), UIType::note(), Theme::sub()))
{
    setAttribute(Qt::WA_Hover);
    m_when->setFixedWidth(whenWidth);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(8, 6, 8, 6);
    row->setSpacing(10);
    row->addWidget(m_when, 0, Qt::AlignVCenter);
    // The texts take the room the buttons leave; what does not fit ends in "…".
    row->addWidget(makeTexts(), 1, Qt::AlignVCenter);
    // Creates the three buttons that the next lines add to the layout, so it has to run before
    // them.
    makeButtons();
    row->addWidget(m_graph, 0, Qt::AlignVCenter);
    row->addWidget(m_preset, 0, Qt::AlignVCenter);
    row->addWidget(m_again, 0, Qt::AlignVCenter);
    refresh();
}

QString HistoryRow::whenText(const QDateTime& startedAt, const QDateTime& now)
{
    // Both times are converted to local time before their dates are compared, since the day may
    // differ in UTC. Calendar days count, not elapsed hours: a run from 23:50 seen at 0:10 reads
    // "昨日 23:50".
    const QDateTime local = startedAt.toLocalTime();
    const QDate today = now.toLocalTime().date();
    const QString time = formatted(local, QStringLiteral("H:mm"));
    if (local.date() == today)
        return L(QStringLiteral("今日 ")) + time;
    if (local.date() == today.addDays(-1))
        return L(QStringLiteral("昨日 ")) + time;
    // Older runs, and a start dated after today, show month and day without the year.
    return formatted(local, QStringLiteral("MM/dd H:mm"));
}

bool HistoryRow::hasGraph(const QUuid& id) const
{
    return m_samples.runID() == id || SampleStore::exists(id);
}

QWidget* HistoryRow::makeTexts()
{
    auto* texts = new QWidget;
    // Ignored makes the layout disregard the texts' preferred width, so a long summary cannot push
    // the buttons out of the row.
    texts->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    auto* column = new QVBoxLayout(texts);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(1);
    m_summary = new ElidedLabel(m_entry.spec.summary(), UIType::body(), Theme::ink());
    m_result = new ElidedLabel(m_entry.resultText(), UIType::note(), Theme::sub());
    column->addWidget(m_summary);
    column->addWidget(m_result);
    if (const std::optional<QString> closedText = m_entry.closedText()) {
        m_closed = new ElidedLabel(*closedText, UIType::note(), Theme::sub());
        column->addWidget(m_closed);
    }
    // m_closed is still null when the entry has no closed text, hence the check in the loop.
    for (ElidedLabel* line : {m_summary, m_result, m_closed}) {
        if (line)
            fitLine(line);
    }
    return texts;
}

void HistoryRow::makeButtons()
{
    // Looked up once, while the row is built; refresh() does not look again, so a graph that
    // appears or goes later needs a new row.
    const bool graph = hasGraph(m_entry.id);
    m_graph = new IconButton(QStringLiteral("show_chart"), buttonIcon, buttonFrame, Theme::sub());
    m_graph->setHelp(graph ? L(QStringLiteral("この回のグラフを表示")) : L(QStringLiteral("この回の記録はありません")),
                     L(QStringLiteral("グラフを表示")));
    m_graph->setEnabled(graph);
    m_graph->setDisabledOpacity(noGraphOpacity);
    connect(m_graph, &QAbstractButton::clicked, this, &HistoryRow::showGraph);

    m_preset = new IconButton(QStringLiteral("star"), buttonIcon, buttonFrame, Theme::sub());
    m_preset->setHelp(L(QStringLiteral("この内容をプリセットにする")), L(QStringLiteral("プリセットにする")));
    connect(m_preset, &QAbstractButton::clicked, this, &HistoryRow::makePreset);

    m_again = new ActionButton(
        ActionKind::small,
        {LabelPart::iconPart(QStringLiteral("replay"), 16), LabelPart::textPart(L(QStringLiteral("もう一度")))}, 4);
    connect(m_again, &QAbstractButton::clicked, this, &HistoryRow::startAgain);
}

void HistoryRow::refresh()
{
    m_again->setEnabled(m_model.phase() != Phase::running && !m_model.isBusy());
}

// Each action closes the popover first; the row may be gone once the model has been called, so
// everything it needs is copied before.
void HistoryRow::showGraph()
{
    const QUuid id = m_entry.id;
    // The window title joins the time label and the summary with a full-width space (U+3000).
    const QString title = m_when->text() + QChar(0x3000) + m_entry.spec.summary();
    SampleRecorder& samples = m_samples;
    m_close();
    GraphWindows::show(samples, id, title);
}

void HistoryRow::makePreset()
{
    AppModel& model = m_model;
    const RunSpec spec = m_entry.spec;
    m_close();
    // The preset is added with an empty name and without an undo stack, and the id that comes back
    // opens it in the editor.
    model.openPresetEditor(model.addPreset(QString(), QStringLiteral("coffee"), spec, nullptr));
}

void HistoryRow::startAgain()
{
    AppModel& model = m_model;
    const RunSpec spec = m_entry.spec;
    m_close();
    model.start(spec);
}

void HistoryRow::enterEvent(QEnterEvent* event)
{
    m_hovering = true;
    update();
    QWidget::enterEvent(event);
}

void HistoryRow::leaveEvent(QEvent* event)
{
    m_hovering = false;
    update();
    QWidget::leaveEvent(event);
}

void HistoryRow::paintEvent(QPaintEvent*)
{
    // Without hover nothing is painted here, and the parent's background shows through.
    if (!m_hovering)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), Theme::radius, Theme::radius);
    painter.fillPath(shape, Theme::accentSoft().now());
}
