/*
 * Turns a button kind into the values it is drawn with. Colours stay pairs that the button
 * resolves while painting, so a look is not tied to one appearance.
 */
#include "ui/ActionKind.h"

#include "ui/Theme.h"
#include "ui/UIType.h"

ActionLook ActionLook::of(ActionKind kind)
{
    const bool compact = kind == ActionKind::small || kind == ActionKind::raisedSmall;
    ActionLook look;
    look.horizontalPadding = compact ? 10 : 14;
    look.height = compact ? 30 : 36;
    // There is no default case: a kind without a case would keep the default font and have no
    // fill.
    switch (kind) {
    case ActionKind::primary:
        look.font = UIType::bodyBold();
        look.labelColor = Theme::accentInk();
        look.fill = Theme::accent();
        // Hover keeps the same colour, so only the lower opacity below shows it.
        look.hoverFill = Theme::accent();
        look.hoverOpacity = 0.88;
        break;
    case ActionKind::sub:
        look.font = UIType::body();
        look.labelColor = Theme::ink();
        look.fill = Theme::surface();
        look.hoverFill = Theme::hover();
        break;
    case ActionKind::stop:
        look.font = UIType::bodyBold();
        look.labelColor = Theme::stop();
        look.fill = Theme::stopSoft();
        look.hoverFill = Theme::stop();
        // The label has this colour too, so the hover fill must stay faint for it to be readable.
        look.hoverOpacity = 0.18;
        break;
    case ActionKind::small:
        look.font = UIType::note();
        look.labelColor = Theme::ink();
        look.fill = Theme::surface();
        look.hoverFill = Theme::hover();
        break;
    // Leaves fill empty, so nothing is painted behind the label until the pointer is over it.
    case ActionKind::ghost:
        look.font = UIType::body();
        look.labelColor = Theme::sub();
        look.hoverFill = Theme::surface();
        break;
    case ActionKind::raised:
        look.font = UIType::body();
        look.labelColor = Theme::ink();
        look.fill = Theme::ground();
        look.hoverFill = Theme::hover();
        break;
    case ActionKind::raisedSmall:
        look.font = UIType::note();
        look.labelColor = Theme::ink();
        look.fill = Theme::ground();
        look.hoverFill = Theme::hover();
        break;
    }
    return look;
}

qreal actionOpacity(bool enabled, bool pressed)
{
    // Disabled wins over pressed: false and true give 0.45, not 0.75.
    if (!enabled)
        return 0.45;
    return pressed ? 0.75 : 1;
}
