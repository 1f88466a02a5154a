/*
 * Shows the stored explanation in a popover that one click opens and the next closes, building the
 * content anew from m_text on each opening.
 */
#include "views/InfoTip.h"

#include "model/L.h"
#include "ui/TextLabel.h"
#include "ui/Theme.h"
#include "ui/UIType.h"

#include <QVBoxLayout>

namespace {

constexpr int columnWidth = 320;
constexpr int padding = 14;

} // namespace

InfoTip::InfoTip(const QString& text, QWidget* parent)
    : IconButton(QStringLiteral("info"), 18, 18, Theme::sub(), parent), m_text(text)
{
    const QString help = L(QStringLiteral("説明を見る"));
    setHelp(help, help);
    connect(this, &QAbstractButton::clicked, this, &InfoTip::toggle);
}

void InfoTip::toggle()
{
    if (m_popover) {
        m_popover->close();
        return;
    }
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(padding, padding, padding, padding);
    // The label receives the text as it is now; setExplanation affects the next opening, not a
    // popover already shown.
    auto* text = new TextLabel(m_text, UIType::note());
    text->setWrapping(true);
    // With the padding on both sides the content is 320 + 2 × 14 = 348 pixels wide.
    text->setFixedWidth(columnWidth);
    text->setAlignment(Qt::AlignLeading | Qt::AlignTop);
    column->addWidget(text);
    m_popover = new Popover(this, content);
    m_popover->present();
}
