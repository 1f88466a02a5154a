/*
 * Runs a shell command through the administrator program, waits for it and turns its exit status
 * and error text into an AdminResult.
 */
#include "services/AdminPrompt.h"

#include "model/L.h"
#include "platform/AdminShell.h"

namespace AdminPrompt {

AdminResult run(const QString& command, const QString& prompt)
{
    Q_UNUSED(prompt);
    return resultOf(runCommand(AdminShell::program(), AdminShell::arguments(command)));
}

AdminResult resultOf(const CommandResult& result)
{
    // Checked first, because -1 comes from the runner and is no exit status that outcome() could
    // judge.
    if (result.status == -1)
        return AdminResult::failed(result.stderrText); // not started: the runner's text says why
    const QString detail = result.stderrText.trimmed();
    switch (AdminShell::outcome(result.status)) {
    case AdminShell::Outcome::ok:
        return AdminResult::ok();
    case AdminShell::Outcome::cancelled:
        return AdminResult::cancelled();
    case AdminShell::Outcome::notAuthorized:
        if (detail.isEmpty())
            return AdminResult::failed(L(QStringLiteral("管理者の権限を得られませんでした。")));
        return AdminResult::failed(L(QStringLiteral("管理者の権限を得られませんでした: %@"), detail));
    case AdminShell::Outcome::failed:
        break;
    }
    // The trimmed error text is the whole message here, and it is empty when the command printed
    // none.
    return AdminResult::failed(detail);
}

} // namespace AdminPrompt
