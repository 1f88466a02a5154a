/*
 * Chooses the Japanese wording of the switch and its note from the flags passed in, keeping no
 * state between calls.
 */
#include "ui/LidText.h"

#include "model/L.h"

namespace LidText {

QString switchLabel(bool clamshell)
{
    if (clamshell)
        return L(QStringLiteral("電源アダプタや外部ディスプレイを外してもスリープさせない"));
    return L(QStringLiteral("MacBook を閉じてもスリープさせない"));
}

QString offNote(bool clamshell, bool external, bool onAC)
{
    // clamshell outranks the other two flags; onAC matters only together with external.
    if (clamshell)
        return L(QStringLiteral("オフのままだと、電源アダプタか外部ディスプレイを外したときにスリープします"));
    if (external && onAC)
        return L(QStringLiteral("このままでも閉じて使えます（電源アダプタか外部ディスプレイを外すとスリープ）"));
    if (external)
        return L(
            QStringLiteral("外部ディスプレイが接続されています。電源アダプタも接続すれば、このままでも閉じて使えます"));
    return L(QStringLiteral("オフのときは、閉じるとスリープします"));
}

} // namespace LidText
