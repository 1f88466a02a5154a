/*
 * Draws the self-test's progress and results from a SelfTestState. The constructor builds the
 * heading, progress and list parts, which fill the member pointers, and then connects to the
 * state's signals. A change of step, round, current title or finished flag leads to refresh, which
 * rewrites texts and colours from the state as a whole. New items go through addNewRows first,
 * which appends the rows not yet shown and marks a scroll as pending; the scroll bar's range
 * handler completes it once the layout has grown.
 */
#include "selftest/SelfTestView.h"

#include "model/L.h"
#include "selftest/SelfTestState.h"
#include "ui/FocusRingOverlay.h"
#include "ui/MIcon.h"
#include "ui/TextLabel.h"
#include "ui/Theme.h"
#include "ui/Themed.h"
#include "ui/UIType.h"
#include "views/ProgressBar.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>

namespace {

constexpr int iconSize = 16;

// A box in one theme colour, with the shared corners or square ones.
class FilledBox : public QWidget {
public:
    // Keeps the colour pair and not a resolved colour: paintEvent asks now() when it paints, so a
    // repaint after a theme change uses the new colour.
    FilledBox(const ColorPair& color, bool rounded, QWidget* parent = nullptr)
        : QWidget(parent), m_color(color), m_rounded(rounded)
    {
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        if (!m_rounded) {
            painter.fillRect(rect(), m_color.now());
            return;
        }
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath box;
        box.addRoundedRect(QRectF(rect()), Theme::radius, Theme::radius);
        painter.fillPath(box, m_color.now());
    }

private:
    ColorPair m_color;
    bool m_rounded;
};

// The rows of the result list. A wrapping title asks, at its narrowest, for many lines; the
// scroll area would take the sum of those as the least height and leave a blank stretch below the
// rows, where the list would then follow the newest row to. The rows' height at the list's width
// is all the column needs.
class RowColumn : public QWidget {
public:
    // An invalid size, which Qt takes as no recommended minimum.
    QSize minimumSizeHint() const override { return {}; }
};

// An icon with a count beside it.
QWidget* counter(MIcon* icon, TextLabel* label)
{
    // The box has no parent yet; the layout that takes it in gives it one, as addWidget does here
    // for the icon and the label.
    auto* box = new QWidget;
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    row->addWidget(icon);
    row->addWidget(label);
    return box;
}

// Builds one row without a parent; addNewRows hands it to the list. A pass is a plain widget, so
// the list's surface shows through, while a failure paints its own soft background.
QWidget* resultRow(const SelfTestState::Item& item)
{
    QWidget* box = item.ok ? new QWidget : new FilledBox(Theme::stopSoft(), false);
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(12, 6, 12, 6);
    row->setSpacing(8);
    auto* icon = new MIcon(item.ok ? QStringLiteral("check_circle") : QStringLiteral("error"), iconSize, true);
    icon->setColor(item.ok ? Theme::run() : Theme::stop());
    // Top alignment keeps the icon beside the first line of a title that wraps.
    row->addWidget(icon, 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto* title = new TextLabel(item.title, UIType::body(), Theme::ink());
    title->setWrapping(true);
    texts->addWidget(title);
    if (item.detail) {
        auto* detail = new TextLabel(*item.detail, UIType::note(), Theme::stop());
        detail->setWrapping(true);
        texts->addWidget(detail);
    }
    row->addLayout(texts, 1);
    return box;
}

} // namespace

SelfTestView::SelfTestView(SelfTestState& state, QWidget* parent) : QWidget(parent), m_state(state)
{
    setFixedSize(viewWidth, viewHeight);
    setAutoFillBackground(true);
    Themed::setColor(this, QPalette::Window, Theme::ground());
    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(24, 24, 24, 24);
    stack->setSpacing(16);
    stack->addWidget(makeHeading());
    stack->addWidget(makeProgress());
    stack->addWidget(makeList(), 1);
    for (auto signal : {&SelfTestState::stepChanged, &SelfTestState::roundChanged, &SelfTestState::currentChanged,
                        &SelfTestState::finishedChanged})
        connect(&m_state, signal, this, &SelfTestView::refresh);
    connect(&m_state, &SelfTestState::itemsChanged, this, [this] {
        addNewRows();
        refresh();
    });
    // Picks up items the state already holds, since no signal will come for them.
    addNewRows();
    // The first showing stays at the top; only new rows scroll the list.
    m_scrollPending = false;
    // The labels were made empty; this gives them their first texts.
    refresh();
}

QWidget* SelfTestView::makeHeading()
{
    auto* box = new QWidget;
    auto* stack = new QVBoxLayout(box);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(6);
    m_heading = new TextLabel({}, UIType::title(), Theme::ink());
    m_explanation = new TextLabel({}, UIType::body(), Theme::sub());
    m_explanation->setWrapping(true);
    stack->addWidget(m_heading);
    stack->addWidget(m_explanation);
    return box;
}

QWidget* SelfTestView::makeProgress()
{
    auto* box = new QWidget;
    auto* stack = new QVBoxLayout(box);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(8);
    m_bar = new ProgressBar(0, Theme::accent());
    stack->addWidget(m_bar);

    auto* counters = new QHBoxLayout;
    counters->setSpacing(16);
    m_round = new TextLabel({}, UIType::bodyBold(), Theme::ink());
    counters->addWidget(m_round, 0, Qt::AlignVCenter);
    auto* passedIcon = new MIcon(QStringLiteral("check_circle"), iconSize, true);
    passedIcon->setColor(Theme::run());
    m_passed = new TextLabel({}, UIType::body(), Theme::ink());
    counters->addWidget(counter(passedIcon, m_passed), 0, Qt::AlignVCenter);
    // Kept as a member, unlike the passed icon, because refresh recolours it.
    m_failedIcon = new MIcon(QStringLiteral("error"), iconSize, true);
    m_failed = new TextLabel({}, UIType::body(), Theme::ink());
    counters->addWidget(counter(m_failedIcon, m_failed), 0, Qt::AlignVCenter);
    counters->addStretch(1);
    stack->addLayout(counters);
    stack->addWidget(makeCurrentLine());
    return box;
}

QWidget* SelfTestView::makeCurrentLine()
{
    auto* box = new FilledBox(Theme::accentSoft(), true);
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(12, 8, 12, 8);
    row->setSpacing(6);
    auto* icon = new MIcon(QStringLiteral("play_arrow"), iconSize, false);
    icon->setColor(Theme::accent());
    row->addWidget(icon, 0, Qt::AlignVCenter);
    m_current = new TextLabel({}, UIType::body(), Theme::ink());
    // A label's width hint follows its text; ignoring it keeps a long title from pushing against
    // the fixed view width.
    m_current->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    row->addWidget(m_current, 1, Qt::AlignVCenter);
    return box;
}

QWidget* SelfTestView::makeList()
{
    auto* ground = new FilledBox(Theme::surface(), true);
    auto* frame = new QVBoxLayout(ground);
    frame->setContentsMargins(0, 0, 0, 0);
    m_scroll = new QScrollArea;
    m_scroll->setFrameShape(QFrame::NoFrame);
    // The content follows the viewport's width, which is the width the titles wrap to.
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_scroll->viewport()->setAutoFillBackground(false);
    // The rows hold no controls: the area keeps the focus for scrolling by keys, and shows it.
    FocusRingOverlay::attach(*m_scroll);
    auto* content = new RowColumn;
    m_rows = new QVBoxLayout(content);
    m_rows->setContentsMargins(0, 0, 0, 0);
    m_rows->setSpacing(0);
    // The stretch stays last: it keeps a few rows at the top, and addNewRows, rowCount and row
    // rely on its place.
    m_rows->addStretch(1);
    m_scroll->setWidget(content);
    // The scroll area fills its content by default; the rounded surface behind shows through.
    content->setAutoFillBackground(false);
    frame->addWidget(m_scroll);
    // The range grows once the new row is laid out; only then is the bottom known.
    connect(m_scroll->verticalScrollBar(), &QScrollBar::rangeChanged, this, [this](int, int maximum) {
        // Range changes without new rows leave the reader's position alone.
        if (!m_scrollPending)
            return;
        m_scrollPending = false;
        m_scroll->verticalScrollBar()->setValue(maximum);
    });
    return ground;
}

// Relies on the state only appending: m_shownItems is both the number of rows and the index of the
// next item. With 3 shown and 5 present, items 3 and 4 go in at layout places 3 and 4, and the
// stretch moves to place 5.
void SelfTestView::addNewRows()
{
    const QList<SelfTestState::Item>& items = m_state.items();
    if (m_shownItems == items.size())
        return;
    for (; m_shownItems < items.size(); ++m_shownItems)
        m_rows->insertWidget(m_rows->count() - 1, resultRow(items[m_shownItems]));
    m_scrollPending = true;
    QScrollBar* bar = m_scroll->verticalScrollBar();
    // Goes to the bottom known so far. The range may not include the new rows yet, so the flag set
    // above lets the range handler finish the move. While the rows still fit, the range doesn't
    // change and the flag waits.
    bar->setValue(bar->maximum());
}

void SelfTestView::refresh()
{
    const bool finished = m_state.finished();
    m_heading->setText(finished ? L(QStringLiteral("自己テストが終わりました"))
                                : L(QStringLiteral("OVタヴレルの動作を確認しています")));
    m_explanation->setText(
        finished
            ? L(QStringLiteral("まもなく閉じます。"))
            : L(QStringLiteral("メニューの項目を自動で実行しています。キーとクリックは送らないので、そのまま作業を"
                               "続けてかまいません。2周目からは、メモリが増え続けないかを見るためのくり返しです。")));
    // At least 1, so that a state without cases doesn't cause a division by zero.
    const int totalSteps = std::max(m_state.totalSteps(), 1);
    const int failed = m_state.failed();
    // In 3 rounds of 40 cases, step 41 fills 41 / 120 of the bar, and the round text shows case 1
    // of 40 in round 2. min keeps the share from passing 1.
    m_bar->set(static_cast<double>(std::min(m_state.step(), totalSteps)) / totalSteps,
               failed > 0 ? Theme::stop() : Theme::accent());
    const QString rounds = QString::number(m_state.rounds());
    m_round->setText(finished ? L(QStringLiteral("%@周 すべて"), rounds)
                              : L(QStringLiteral("%@周目（全%@周）　%@ / %@"), QString::number(m_state.round()), rounds,
                                  QString::number(m_state.stepInRound()), QString::number(m_state.total)));
    m_passed->setText(L(QStringLiteral("OK %@"), QString::number(m_state.passed())));
    m_failed->setText(L(QStringLiteral("NG %@"), QString::number(failed)));
    m_failedIcon->setColor(failed > 0 ? Theme::stop() : Theme::sub());
    // No current title means either before the first case or after the last; the finished flag
    // tells which.
    if (m_state.current())
        m_current->setText(*m_state.current());
    else
        m_current->setText(finished ? QStringLiteral("すべて終わりました") : QStringLiteral("準備しています…"));
}

QString SelfTestView::heading() const
{
    return m_heading->text();
}

QString SelfTestView::explanation() const
{
    return m_explanation->text();
}

QString SelfTestView::roundText() const
{
    return m_round->text();
}

QString SelfTestView::passedText() const
{
    return m_passed->text();
}

QString SelfTestView::failedText() const
{
    return m_failed->text();
}

QString SelfTestView::currentText() const
{
    return m_current->text();
}

int SelfTestView::rowCount() const
{
    // The closing stretch is a layout entry too, but no row.
    return m_rows->count() - 1;
}

QWidget* SelfTestView::row(int index) const
{
    // index runs from 0 to rowCount() - 1; the entry at rowCount() is the stretch, whose widget()
    // is null.
    return m_rows->itemAt(index)->widget();
}
