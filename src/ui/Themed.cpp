/*
 * Keeps theme colours in a widget's palette and sets the opacity of whole widgets. setColor()
 * finds or creates the widget's one PaletteBinder, which remembers a colour for each role and
 * writes them to the palette at once and again when AppearanceState reports a change. Opacity goes
 * another way, through a graphics effect on the widget.
 */
#include "ui/Themed.h"

#include "ui/AppearanceState.h"

#include <QGraphicsOpacityEffect>
#include <QMap>
#include <QWidget>

namespace {

// Lives as a child of its widget, so its connection ends with the widget.
class PaletteBinder : public QObject {
public:
    explicit PaletteBinder(QWidget* widget) : QObject(widget), m_widget(widget)
    {
        // The class has no Q_OBJECT, so findChild() cannot tell it from other objects by type.
        // This name does that, and must match the one in binder().
        setObjectName(QStringLiteral("themedPalette"));
        connect(&AppearanceState::shared(), &AppearanceState::changed, this, &PaletteBinder::apply);
    }

    void set(QPalette::ColorRole role, const ColorPair& color, qreal opacity)
    {
        m_colors.insert(role, {color, opacity});
        apply();
    }

private:
    struct Entry {
        ColorPair color;
        qreal opacity = 1;
    };

    void apply()
    {
        // Starting from the widget's present palette leaves the roles not held here as they are.
        QPalette palette = m_widget->palette();
        for (auto it = m_colors.cbegin(); it != m_colors.cend(); ++it)
            palette.setColor(it.key(), it->color.now(it->opacity));
        m_widget->setPalette(palette);
    }

    QWidget* m_widget;
    QMap<QPalette::ColorRole, Entry> m_colors;
};

PaletteBinder* binder(QWidget* widget)
{
    if (auto* existing = widget->findChild<PaletteBinder*>(QStringLiteral("themedPalette"), Qt::FindDirectChildrenOnly))
        return existing;
    return new PaletteBinder(widget);
}

} // namespace

namespace Themed {

void setColor(QWidget* widget, QPalette::ColorRole role, const ColorPair& color, qreal opacity)
{
    binder(widget)->set(role, color, opacity);
}

void setForeground(QWidget* widget, const ColorPair& color, qreal opacity)
{
    setColor(widget, QPalette::WindowText, color, opacity);
    setColor(widget, QPalette::ButtonText, color, opacity);
}

void setOpacity(QWidget* widget, qreal opacity)
{
    if (opacity >= 1) {
        // Qt deletes the old effect when another, or none, is set.
        widget->setGraphicsEffect(nullptr);
        return;
    }
    auto* effect = qobject_cast<QGraphicsOpacityEffect*>(widget->graphicsEffect());
    if (!effect) {
        effect = new QGraphicsOpacityEffect(widget);
        widget->setGraphicsEffect(effect);
    }
    effect->setOpacity(opacity);
}

qreal opacity(const QWidget* widget)
{
    const auto* effect = qobject_cast<const QGraphicsOpacityEffect*>(widget->graphicsEffect());
    return effect ? effect->opacity() : 1;
}

} // namespace Themed
