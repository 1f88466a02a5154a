/*
 * Builds a scrolling column of text labels from the release-note lines and recolours them whenever
 * the appearance changes. The constructor passes the lines to addLine, and label() records each
 * label it makes in m_labels with a pointer to its colour pair. applyColours walks that record and
 * resolves the pairs through color(), so text, fonts and layout are set once while the colours can
 * be set again.
 */
#include "menus/StandardReleaseNotesView.h"

#include "ui/AppearanceState.h"
#include "ui/ColorPair.h"
#include "ui/FocusRingOverlay.h"

#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

using NoteLine = StandardMenus::NoteLine;

StandardReleaseNotesView::StandardReleaseNotesView(const StandardMenus::Palette& palette, QList<NoteLine> lines,
                                                   QWidget* parent)
    : QScrollArea(parent), m_palette(palette), m_lines(std::move(lines))
{
    setMinimumSize(420, 320);
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* content = new QWidget;
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(padding, padding, padding, padding);
    layout->setSpacing(rowSpacing);
    for (const NoteLine& line : m_lines)
        addLine(layout, line);
    layout->addStretch(1);
    setWidget(content);
    // The notes hold no controls: the view keeps the focus for scrolling by keys, and shows it.
    FocusRingOverlay::attach(*this);
    // Comes after setWidget and the loop: it dereferences widget() and colours only the labels
    // already in m_labels.
    applyColours();
    connect(&AppearanceState::shared(), &AppearanceState::changed, this, &StandardReleaseNotesView::applyColours);
}

QColor StandardReleaseNotesView::color(const StandardMenus::ColorPair& pair) const
{
    const bool dark = AppearanceState::shared().appearance() == Appearance::dark;
    return hexColor(dark ? pair.dark : pair.light);
}

QLabel* StandardReleaseNotesView::label(const QString& text, int pixelSize, QFont::Weight weight,
                                        const StandardMenus::ColorPair* colour)
{
    auto* l = new QLabel(text);
    l->setTextFormat(Qt::PlainText);
    l->setWordWrap(true);
    l->setTextInteractionFlags(Qt::TextSelectableByMouse);
    QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    font.setPixelSize(pixelSize);
    font.setWeight(weight);
    l->setFont(font);
    // The pointer leads into m_palette, which lives as long as the view; one to a temporary pair
    // would dangle by the next appearance change.
    m_labels.append({l, colour});
    return l;
}

void StandardReleaseNotesView::addLine(QLayout* layout, const NoteLine& line)
{
    switch (line.kind) {
    case NoteLine::Kind::lead:
        layout->addWidget(label(line.text, 13, QFont::Normal, &m_palette.sub));
        return;
    case NoteLine::Kind::heading: {
        QLabel* heading = label(line.text, 16, QFont::DemiBold, &m_palette.ink);
        // Ten pixels above the text, added to the row spacing of 8, put a heading 18 pixels below
        // the line before it.
        heading->setContentsMargins(0, 10, 0, 0);
        layout->addWidget(heading);
        return;
    }
    case NoteLine::Kind::item: {
        auto* row = new QHBoxLayout;
        row->setSpacing(6);
        QLabel* bullet = label(QStringLiteral("・"), 14, QFont::Normal, &m_palette.sub);
        bullet->setWordWrap(false);
        row->addWidget(bullet, 0, Qt::AlignTop);
        // Stretch 1 gives the text all the width the bullet leaves, so wrapped lines stay indented
        // beside it.
        row->addWidget(label(line.text, 14, QFont::Normal, &m_palette.ink), 1);
        // QLayout itself has no addLayout; the cast holds because the constructor passes a
        // QVBoxLayout.
        static_cast<QVBoxLayout*>(layout)->addLayout(row);
        return;
    }
    }
}

void StandardReleaseNotesView::applyColours()
{
    QPalette ground = palette();
    ground.setColor(QPalette::Window, color(m_palette.ground));
    ground.setColor(QPalette::Base, color(m_palette.ground));
    setPalette(ground);
    setAutoFillBackground(true);
    widget()->setPalette(ground);
    widget()->setAutoFillBackground(true);
    for (const auto& [l, colour] : m_labels) {
        QPalette p = l->palette();
        p.setColor(QPalette::WindowText, color(*colour));
        p.setColor(QPalette::Text, color(*colour));
        l->setPalette(p);
    }
}
