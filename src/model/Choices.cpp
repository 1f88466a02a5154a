/*
 * Turns the choice enums into the wording the interface shows, passing each Japanese text through
 * L as its key. The switches have no default, and the empty string after them answers only a value
 * outside the enum. forcedDark differs: it reduces the appearance to a three-way answer instead of
 * a text.
 */
#include "model/Choices.h"

#include "model/L.h"

QString label(DisplayChoice choice)
{
    switch (choice) {
    case DisplayChoice::on:
        return L(QStringLiteral("常時オン"));
    case DisplayChoice::off:
        return L(QStringLiteral("オフになってよい"));
    case DisplayChoice::dim:
        return L(QStringLiteral("操作がなければ暗く"));
    }
    return {};
}

QString chipText(DisplayChoice choice, qint64 minutes)
{
    switch (choice) {
    case DisplayChoice::on:
        return L(QStringLiteral("ディスプレイは常時オン"));
    case DisplayChoice::off:
        return L(QStringLiteral("ディスプレイはオフになってよい"));
    case DisplayChoice::dim:
        // Only this case uses the minutes: 5 is passed as the text "5" for the "%@", and the other
        // two ignore the number.
        return L(QStringLiteral("ディスプレイは%@分で暗く"), QString::number(minutes));
    }
    return {};
}

QString label(ThenAction action)
{
    switch (action) {
    case ThenAction::none:
        return L(QStringLiteral("何もしない"));
    case ThenAction::display:
        return L(QStringLiteral("ディスプレイをオフにする"));
    case ThenAction::sleep:
        return L(QStringLiteral("スリープする"));
    }
    return {};
}

QString shortLabel(ThenAction action)
{
    switch (action) {
    case ThenAction::none:
        return L(QStringLiteral("何もしない"));
    case ThenAction::display:
        return L(QStringLiteral("ディスプレイをオフ"));
    case ThenAction::sleep:
        return L(QStringLiteral("スリープ"));
    }
    return {};
}

QString label(CloseAction action)
{
    return action == CloseAction::quit ? L(QStringLiteral("アプリを終了")) : L(QStringLiteral("メニューバーに残す"));
}

QString label(AppAppearance appearance)
{
    switch (appearance) {
    case AppAppearance::automatic:
        return L(QStringLiteral("自動"));
    case AppAppearance::light:
        return L(QStringLiteral("ライト"));
    case AppAppearance::dark:
        return L(QStringLiteral("ダーク"));
    }
    return {};
}

std::optional<bool> forcedDark(AppAppearance appearance)
{
    if (appearance == AppAppearance::automatic)
        return std::nullopt;
    // Light gives a present false, not nullopt, so a caller has to check for a value before
    // reading the Boolean.
    return appearance == AppAppearance::dark;
}
