#include "presets/HistoryList.h"

#include "engine/AppModel.h"
#include "model/L.h"
#include "presets/DashedOutline.h"
#include "presets/HistoryRow.h"
#include "ui/BaselineAlign.h"
#include "ui/MIcon.h"
#include "ui/TextLabel.h"
#include "ui/Theme.h"
#include "ui/UIType.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

constexpr int padding = 16;
constexpr int partSpacing = 8;
constexpr int emptyPadding = 14;

// The hint while there is no run, in a dashed outline.
class EmptyBox : public QWidget {
public:
    EmptyBox()
    {
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(emptyPadding, emptyPadding, emptyPadding, emptyPadding);
        row->setSpacing(partSpacing);
        auto* icon = new MIcon(QStringLiteral("history"), 20);
        icon->setColor(Theme::sub());
        auto* text = new TextLabel(L(QStringLiteral("まだ履歴はありません。始めると、ここに残ります")), UIType::note(),
                                   Theme::sub());
        text->setWrapping(true);
        row->addWidget(icon, 0, Qt::AlignVCenter);
        row->addWidget(text, 1, Qt::AlignVCenter);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        DashedOutline::paint(painter, QRectF(rect()));
    }
};

} // namespace

HistoryList::HistoryList(AppModel& model, SampleRecorder& samples, std::function<void()> close,
                         std::function<QDateTime()> clock, QWidget* parent)
    : QWidget(parent), m_model(model), m_samples(samples), m_close(std::move(close)),
      m_clock(clock ? std::move(clock) : [] { return QDateTime::currentDateTime(); }), m_column(new QVBoxLayout(this))
{
    setFixedWidth(listWidth);
    setFont(UIType::body());
    m_column->setContentsMargins(padding, padding, padding, padding);
    m_column->setSpacing(partSpacing);
    m_column->addWidget(makeHeader());
    connect(&m_model, &AppModel::settingsChanged, this, &HistoryList::showLimit);
    connect(&m_model, &AppModel::historyChanged, this, &HistoryList::rebuild);
    // A run's start and end also move the recorder, which decides whether a row has a graph.
    connect(&m_model, &AppModel::phaseChanged, this, &HistoryList::rebuild);
    connect(&m_model, &AppModel::busyMessageChanged, this, &HistoryList::refreshRows);
    rebuild();
}

QWidget* HistoryList::makeHeader()
{
    auto* header = new QWidget;
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(partSpacing);
    row->addWidget(new TextLabel(L(QStringLiteral("最近")), UIType::heading(), Theme::ink()), 0, Qt::AlignTop);
    row->addStretch(1);
    m_limit = new TextLabel(QString(), UIType::note(), Theme::sub());
    m_limit->setContentsMargins(0, BaselineAlign::textOffset(UIType::heading(), UIType::note()), 0, 0);
    row->addWidget(m_limit, 0, Qt::AlignTop);
    showLimit();
    return header;
}

void HistoryList::showLimit()
{
    m_limit->setText(
        L(QStringLiteral("新しい %@件まで（設定で変えられます）"), QString::number(m_model.settings().historyLimit)));
}

// The old rows go once their events are done: a click on one of them may be what changed the model.
void HistoryList::rebuild()
{
    if (m_body) {
        m_body->hide();
        m_body->deleteLater();
    }
    m_empty = nullptr;
    m_scroll = nullptr;
    m_rows.clear();
    if (m_model.history().isEmpty())
        buildEmpty();
    else
        buildRows();
    m_column->addWidget(m_body);
    adjustSize();
    if (QWidget* popover = parentWidget())
        popover->adjustSize();
}

void HistoryList::buildEmpty()
{
    m_empty = new EmptyBox;
    m_body = m_empty;
}

void HistoryList::buildRows()
{
    auto* rows = new QWidget;
    auto* column = new QVBoxLayout(rows);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    const QDateTime now = m_clock();
    // While the limit is not the user's (the settings file did not read whole) the list keeps every
    // stored entry, which may be hundreds of thousands: no more rows than any limit shows.
    const QList<HistoryEntry> history = m_model.history();
    for (const HistoryEntry& entry :
         history.first(std::min<qsizetype>(history.size(), Settings::historyLimits.back()))) {
        auto* row = new HistoryRow(m_model, m_samples, entry, now, m_close);
        column->addWidget(row);
        m_rows << row;
    }
    m_scroll = new QScrollArea;
    m_scroll->setFrameShape(QFrame::NoFrame);
    // Tab goes to the rows inside; the area itself would be a stop that shows nothing.
    m_scroll->setFocusPolicy(Qt::NoFocus);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_scroll->setWidgetResizable(true);
    m_scroll->viewport()->setAutoFillBackground(false);
    rows->setAutoFillBackground(false);
    m_scroll->setWidget(rows);
    m_scroll->setFixedHeight(std::min(rows->sizeHint().height(), maxRowsHeight));
    m_body = m_scroll;
}

void HistoryList::refreshRows()
{
    for (HistoryRow* row : m_rows)
        row->refresh();
}
