#include "services/TouchIDSudo.h"

#include "model/ConfigFiles.h"
#include "model/L.h"
#include "model/Snapshot.h"
#include "model/TestHooks.h"
#include "platform/FingerprintSensor.h"
#include "platform/LidSensor.h"
#include "platform/SystemPrograms.h"
#include "services/CommandRunner.h"

#include <QProcess>
#include <QRegularExpression>

#include <optional>

namespace {

const QString systemPamFile = QStringLiteral("/etc/pam.d/sudo");

QStringList contentLines(const QString& text)
{
    static const QRegularExpression breaks(QStringLiteral("[\\n\\r\\x{0b}\\x{0c}\\x{85}\\x{2028}\\x{2029}]"));
    return text.split(breaks, Qt::SkipEmptyParts);
}

std::optional<qint64> decimal(const QString& text)
{
    static const QRegularExpression shape(QStringLiteral("^[+-]?[0-9]+$"));
    if (!shape.match(text).hasMatch())
        return std::nullopt;
    bool ok = false;
    const qint64 value = (text.startsWith(QLatin1Char('+')) ? text.mid(1) : text).toLongLong(&ok);
    if (!ok)
        return std::nullopt;
    return value;
}

// The snapshot mode fakes the state: "lid", or an error code of the fingerprint check.
std::optional<TouchIDSudo::Availability> snapshotFake()
{
    if (!Snapshot::isRequested())
        return std::nullopt;
    const auto value = Snapshot::env().find(QStringLiteral("TAVREL_SNAPSHOT_TOUCHID_ERROR"));
    if (value == Snapshot::env().end())
        return std::nullopt;
    if (*value == QStringLiteral("lid"))
        return TouchIDSudo::Availability::lidClosed();
    if (const auto code = decimal(*value))
        return TouchIDSudo::Availability::unavailable(TouchIDSudo::reason(*code));
    return std::nullopt;
}

// The codes of the fingerprint check, in the numbering the reasons table uses.
qint64 codeFor(FingerprintSensor::State state)
{
    switch (state) {
    case FingerprintSensor::State::noReader:
        return -6;
    case FingerprintSensor::State::noFingers:
        return -7;
    case FingerprintSensor::State::ready:
    case FingerprintSensor::State::failed:
        break;
    }
    return 0;
}

// The PAM file as sudo reads it: through a link to the file it names, which is then replaced whole
// (a temporary file beside it with the same mode and owner, renamed over it), so a link stays a link
// and sudo never reads a half-written file. $m and $l are our marker comment and module line.
QString editPrelude(const QString& file)
{
    return QStringLiteral("m=") + shellQuote(TouchIDSudo::marker()) + QStringLiteral("; l=") +
           shellQuote(QString::fromLatin1(TouchIDSudo::line)) + QStringLiteral("; f=$(/usr/bin/readlink -f -- ") +
           shellQuote(file) + QStringLiteral(") || exit 3; ");
}

// Runs the awk program given after it on $f into a temporary file that then replaces $f.
const char* const replaceWithAwk =
    "t=$(/usr/bin/mktemp \"$f.XXXXXX\") || exit 1; "
    "if /usr/bin/awk -v m=\"$m\" -v l=\"$l\" -v n=\"$n\" \"$prog\" \"$f\" > \"$t\" && "
    "/bin/chmod --reference=\"$f\" \"$t\" && /bin/chown --reference=\"$f\" \"$t\" && /bin/mv -f \"$t\" \"$f\"; "
    "then exit 0; fi; /bin/rm -f \"$t\"; exit 1";

// Whether our marker stands right above our module line somewhere in $f.
const char* const hasOurPair = "/usr/bin/awk -v m=\"$m\" -v l=\"$l\" "
                               "'p && $0 == l { found = 1 } { p = ($0 == m) } END { exit !found }' \"$f\"";

// Inserts the marker and the module line before the password step, so that a fingerprint is asked
// first and the password still follows; once only. A file without a recognisable password step is
// left alone: sudo must keep its way in.
QString enableScript(const QString& file)
{
    const QString step =
        shellQuote(QStringLiteral("^[[:space:]]*(@include[[:space:]]+common-auth|auth[[:space:]].*pam_unix[.]so)"));
    return editPrelude(file) + QStringLiteral("[ -f \"$f\" ] || exit 3; if ") + QLatin1String(hasOurPair) +
           QStringLiteral("; then exit 0; fi; n=$(/usr/bin/grep -n -m 1 -E ") + step +
           QStringLiteral(" \"$f\" 2>/dev/null | /usr/bin/cut -d: -f1); [ -n \"$n\" ] || exit 3; "
                          "prog='NR == n + 0 { print m; print l } { print }'; ") +
           QLatin1String(replaceWithAwk);
}

// Removes our marker comments and the module line right below one; every other line stays, the
// administrator's own module lines included.
QString disableScript(const QString& file)
{
    return editPrelude(file) +
           QStringLiteral("[ -f \"$f\" ] || exit 0; /usr/bin/grep -qxF -e \"$m\" \"$f\" || exit 0; n=; "
                          "prog='$0 == m { p = 1; next } p && $0 == l { p = 0; next } { p = 0; print }'; ") +
           QLatin1String(replaceWithAwk);
}

AdminResult sudoFailure(const QString& error, int status)
{
    const QString text = error.trimmed();
    if (text.contains(QStringLiteral("incorrect password")) || text.contains(QStringLiteral("Sorry, try again")) ||
        text.contains(QStringLiteral("no password was provided")))
        return AdminResult::failed(L(QStringLiteral("パスワードが違います")));
    if (text.contains(QStringLiteral("not in the sudoers")) || text.contains(QStringLiteral("not allowed to run sudo")))
        return AdminResult::failed(L(QStringLiteral("このユーザーは管理者ではないため、変えられません")));
    if (text.isEmpty())
        return AdminResult::failed(L(QStringLiteral("変えられませんでした（終了コード %@）"), QString::number(status)));
    return AdminResult::failed(text);
}

} // namespace

QString TouchIDSudo::marker()
{
    return QStringLiteral("# Tavrel が書きました（sudo を Touch ID で通す設定）");
}

TouchIDSudo::Target TouchIDSudo::Target::system()
{
    return {SystemPrograms::sudoPamFile(), SystemPrograms::sudo()};
}

TouchIDSudo::TouchIDSudo(Target target, FingerprintSensor& fingerprint, LidSensor& lid)
    : m_target(std::move(target)), m_fingerprint(fingerprint), m_lid(lid)
{
}

bool TouchIDSudo::isEnabled() const
{
    const auto text = ConfigFiles::readUtf8(m_target.file);
    if (!text)
        return false;
    for (const QString& raw : contentLines(*text)) {
        const QString trimmed = raw.trimmed();
        if (!trimmed.startsWith(QLatin1Char('#')) && trimmed.contains(QLatin1String(module)))
            return true;
    }
    return false;
}

TouchIDSudo::Availability TouchIDSudo::availability() const
{
    if (const auto faked = snapshotFake())
        return *faked;
    const FingerprintSensor::State state = m_fingerprint.state();
    if (state == FingerprintSensor::State::ready)
        return Availability::available();
    if (lidClosed())
        return Availability::lidClosed();
    return Availability::unavailable(reason(codeFor(state)));
}

AdminResult TouchIDSudo::apply(bool enable, const QString& password) const
{
    const Target& where = m_target;
    // The test mode never edits the machine's PAM file, whatever rights the process has.
    if (TestHooks::noAdmin() && (where.file == Target::system().file || where.file == systemPamFile))
        return AdminResult::failed(L(QStringLiteral("テストモードでは sudo の設定を変えません")));

    QProcess sudo;
    sudo.setProgram(where.sudo);
    sudo.setArguments({QStringLiteral("-S"), QStringLiteral("-k"), QStringLiteral("-p"), QString(),
                       QStringLiteral("/bin/sh"), QStringLiteral("-c"),
                       enable ? enableScript(where.file) : disableScript(where.file)});
    sudo.setStandardOutputFile(QProcess::nullDevice());
    sudo.start(QIODevice::ReadWrite);
    if (!sudo.waitForStarted(-1))
        return AdminResult::failed(L(QStringLiteral("sudo を起動できませんでした: %@"), sudo.errorString()));
    sudo.write(password.toUtf8() + '\n');
    sudo.closeWriteChannel();
    sudo.waitForFinished(-1);
    const QString error = QString::fromUtf8(sudo.readAllStandardError());
    const int status = sudo.exitStatus() == QProcess::NormalExit ? sudo.exitCode() : -1;
    if (status == 0)
        return AdminResult::ok();
    return sudoFailure(error, status);
}

bool TouchIDSudo::lidClosed() const
{
    return m_lid.closed().value_or(false);
}

QString TouchIDSudo::reason(qint64 code)
{
    struct Entry {
        qint64 code;
        const char16_t* text;
    };
    static constexpr Entry table[] = {
        {-4, u"macOS が Touch ID を無効にしています（画面共有中 など）"},
        {-5, u"ログインパスワードが設定されていません"},
        {-6, u"今は Touch ID が使えません（MacBook を閉じているときなど）"},
        {-7, u"このユーザーに指紋が登録されていません"},
        {-8, u"指紋の読み取りがロック中です。パスワードで入り直すと解けます"},
    };
    QString text = QStringLiteral("今は Touch ID が使えません");
    for (const Entry& entry : table) {
        if (entry.code == code)
            text = QString::fromUtf16(entry.text);
    }
    return L(QStringLiteral("%@（コード\u00A0%@）"), L(text), QString::number(code));
}
