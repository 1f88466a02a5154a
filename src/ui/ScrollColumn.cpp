#include "ui/ScrollColumn.h"

#include "ui/AppearanceState.h"
#include "ui/Theme.h"

#include <QEvent>
#include <QScrollBar>

#include <algorithm>

namespace {

constexpr int barWidth = 10;

// A thin handle in the secondary text colour, on no track.
void styleBar(QScrollBar* bar)
{
    bar->setStyleSheet(
        QStringLiteral("QScrollBar:vertical { background: transparent; width: %1px; margin: 2px 3px 2px 0; }"
                       "QScrollBar::handle:vertical { background: %2; border-radius: 3px; min-height: 24px; }"
                       "QScrollBar::add-line, QScrollBar::sub-line { height: 0; }"
                       "QScrollBar::add-page, QScrollBar::sub-page { background: transparent; }")
            .arg(barWidth)
            .arg(Theme::sub().now(0.5).name(QColor::HexArgb)));
}

} // namespace

ScrollColumn::ScrollColumn(QWidget* content, QWidget* parent)
    : QScrollArea(parent), m_bar(new QScrollBar(Qt::Vertical, this))
{
    setFrameShape(QFrame::NoFrame);
    // The area itself draws no focus; Tab goes to the controls inside, which it scrolls into view.
    setFocusPolicy(Qt::NoFocus);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The area's own bar would take its width from the content; it still does the scrolling.
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    QScrollBar* inner = verticalScrollBar();
    connect(inner, &QScrollBar::rangeChanged, this, [this, inner](int min, int max) {
        m_bar->setRange(min, max);
        m_bar->setPageStep(inner->pageStep());
        m_bar->setSingleStep(inner->singleStep());
        m_bar->setVisible(max > min);
        m_bar->raise();
    });
    connect(inner, &QScrollBar::valueChanged, m_bar, &QScrollBar::setValue);
    connect(m_bar, &QScrollBar::valueChanged, inner, &QScrollBar::setValue);
    m_bar->setFocusPolicy(Qt::NoFocus);
    m_bar->hide();
    styleBar(m_bar);
    connect(&AppearanceState::shared(), &AppearanceState::changed, m_bar, [this] { styleBar(m_bar); });
    setWidgetResizable(true);
    setWidget(content);
    // The screen's ground shows through.
    viewport()->setAutoFillBackground(false);
    content->setAutoFillBackground(false);
    // The content is as high as its height for the width: a wrapping text's minimum (its height at
    // the narrowest width) would otherwise stretch it and leave blank room to scroll into.
    content->setSizePolicy(content->sizePolicy().horizontalPolicy(), QSizePolicy::Ignored);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    content->installEventFilter(this);
}

void ScrollColumn::setHeightLimit(std::function<int()> limit)
{
    m_limit = std::move(limit);
    updateGeometry();
}

int ScrollColumn::heightLimit() const
{
    return m_limit ? std::max(m_limit(), 0) : QWIDGETSIZE_MAX;
}

int ScrollColumn::contentHeight() const
{
    const QWidget* content = widget();
    if (!content)
        return 0;
    // Before its first layout the viewport's size means nothing.
    const bool laidOut = isVisible() || testAttribute(Qt::WA_Resized);
    const int width = laidOut ? viewport()->width() : content->sizeHint().width();
    return content->hasHeightForWidth() ? content->heightForWidth(width) : content->sizeHint().height();
}

bool ScrollColumn::scrolls() const
{
    return contentHeight() > viewport()->height();
}

QSize ScrollColumn::sizeHint() const
{
    const QWidget* content = widget();
    const int width = content ? content->sizeHint().width() : 0;
    return {width, std::min(contentHeight(), heightLimit())};
}

QSize ScrollColumn::minimumSizeHint() const
{
    return {sizeHint().width(), 0};
}

void ScrollColumn::resizeEvent(QResizeEvent* event)
{
    QScrollArea::resizeEvent(event);
    placeBar();
}

void ScrollColumn::placeBar()
{
    m_bar->setGeometry(width() - barWidth, 0, barWidth, height());
    m_bar->raise();
}

// A content that changes its height asks the screen for a new size.
bool ScrollColumn::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == widget() && event->type() == QEvent::LayoutRequest)
        updateGeometry();
    return QScrollArea::eventFilter(watched, event);
}
