/*
 * Checks how running processes are matched to desktop entries. Each fixture test writes its own
 * application folders and, except for the one that reads the real /proc, a proc tree of status,
 * cmdline, environ and exe. XdgRunningApps then reads both and returns a list of RunningApp. The
 * large matching test puts all its entries and processes into one tree, so an entry that wrongly
 * claims a process shows up as an extra or changed row. The parsing of Exec lines and the rules
 * for signalling a process are tested on their own.
 */
#include "platform/DesktopEntry.h"
#include "platform/ProcessInfo.h"
#include "platform/XdgRunningApps.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <unistd.h>

// GoogleTest finds this by argument-dependent lookup, so it must stay in RunningApp's own
// namespace; inside the unnamed one below it would be ignored and failures would print raw bytes.
// A missing name prints as "-".
void PrintTo(const RunningApp& app, std::ostream* os)
{
    *os << app.pid << " " << app.bundleId.toStdString() << " \"" << app.name.value_or(QStringLiteral("-")).toStdString()
        << "\" " << app.icon.toStdString() << (app.regular ? " regular" : " not regular");
}

namespace {

// The owner the provider is asked for; processes of another uid must not be listed.
constexpr quint32 user = 1000;

// The defaults describe an ordinary sleeping process of the user, started by init, so a row spells
// out just what differs.
struct Process {
    qint32 pid;
    QString exe; // empty: no executable link (a kernel thread)
    QStringList args;
    qint32 parent = 1;
    quint32 uid = user;
    char state = 'S';
    QStringList environment = {};
};

// A proc tree and two application folders (the user's first, then the system's), built per test.
class RunningAppsTest : public ::testing::Test {
protected:
    QString procRoot() const { return m_dir.path() + QStringLiteral("/proc"); }
    QString userApps() const { return m_dir.path() + QStringLiteral("/home/applications"); }
    QString systemApps() const { return m_dir.path() + QStringLiteral("/usr/applications"); }
    // The folder order matters: with the same file in both, the user's entry wins over the
    // system's.
    XdgRunningApps provider() const { return XdgRunningApps(procRoot(), {userApps(), systemApps()}, user); }

    void write(const QString& path, const QByteArray& data)
    {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(data);
    }
    // Adds the group heading and Type=Application. Entries that need another type or broken text
    // are written with write() instead.
    void entry(const QString& folder, const QString& file, const QByteArray& body)
    {
        write(folder + QLatin1Char('/') + file, "[Desktop Entry]\nType=Application\n" + body);
    }
    void process(const Process& p)
    {
        const QString dir = procRoot() + QLatin1Char('/') + QString::number(p.pid) + QLatin1Char('/');
        // Uid holds the real, effective, saved and filesystem ids. The last two are 0 here, so a
        // reader that took the wrong column would see root. Writing this file first also creates
        // the folder that the link below needs.
        write(dir + QStringLiteral("status"),
              "Name:\tx\nState:\t" + QByteArray(1, p.state) + " (x)\nPPid:\t" + QByteArray::number(p.parent) +
                  "\nUid:\t" + QByteArray::number(p.uid) + "\t" + QByteArray::number(p.uid) + "\t0\t0\n");
        write(dir + QStringLiteral("cmdline"), nulJoined(p.args));
        write(dir + QStringLiteral("environ"), nulJoined(p.environment));
        if (!p.exe.isEmpty()) {
            // The target doesn't have to exist, since a symbolic link may dangle; the programs
            // named in the tests need not be installed.
            ASSERT_TRUE(QFile::link(p.exe, dir + QStringLiteral("exe")));
        }
    }
    // Each word ends with a NUL, the last one too, as the kernel writes cmdline and environ. No
    // words give an empty file, as for a kernel thread.
    static QByteArray nulJoined(const QStringList& words)
    {
        QByteArray out;
        for (const QString& w : words)
            out += w.toUtf8() + '\0';
        return out;
    }

    QTemporaryDir m_dir;
};

} // namespace

TEST(DesktopEntry, ExecWordsFollowTheQuotingRules)
{
    // Inside quotes, a backslash keeps the next quote, backslash or dollar sign as plain text, and
    // blanks don't split. Field codes such as %U stay in the list as words.
    EXPECT_EQ(DesktopEntry::execWords(QStringLiteral(R"("/opt/My App/bin/app" --flag "a \"q\" \\ \$" %U)")),
              (QStringList{QStringLiteral("/opt/My App/bin/app"), QStringLiteral("--flag"),
                           QStringLiteral(R"(a "q" \ $)"), QStringLiteral("%U")}));
    // Blanks at the ends or in a row make no empty words, whereas the quoted "" below does make
    // one.
    EXPECT_EQ(DesktopEntry::execWords(QStringLiteral("  gimp  %f ")),
              (QStringList{QStringLiteral("gimp"), QStringLiteral("%f")}));
    EXPECT_EQ(DesktopEntry::execWords(QStringLiteral(R"(app "")")), (QStringList{QStringLiteral("app"), QString()}));
}

TEST_F(RunningAppsTest, ProcessesMatchTheirEntries)
{
    // The Japanese name must win over the plain one, and its \s must turn into a blank.
    entry(systemApps(), QStringLiteral("org.gnome.TextEditor.desktop"),
          "Name=Text Editor\nName[ja]=テキスト\\sエディター\nExec=gnome-text-editor %U\nIcon=org.gnome.TextEditor\n");
    // Meld runs as a Python script, so the executable of process 104 is the interpreter and the
    // match has to come from its second argument.
    entry(systemApps(), QStringLiteral("meld.desktop"), "Name=Meld\nExec=meld %F\n");
    // No process runs foo-launcher; the entry can be found just through the environment of process
    // 105.
    entry(systemApps(), QStringLiteral("foo.desktop"), "Name=Foo\nExec=foo-launcher\n");
    // A subfolder becomes part of the id, joined with a dash: kde/okular.desktop is kde-okular.
    entry(systemApps(), QStringLiteral("kde/okular.desktop"), "Name=Okular\nExec=okular %U\n");
    // The env command and its assignment have to be skipped to reach gimp-2.10, the real program.
    entry(systemApps(), QStringLiteral("gimp.desktop"), "Name=GIMP\nExec=env GDK_BACKEND=x11 gimp-2.10 %U\n");
    entry(systemApps(), QStringLiteral("firefox-esr.desktop"),
          "Name=Firefox ESR\nExec=/usr/lib/firefox-esr/firefox-esr %u\n");
    entry(userApps(), QStringLiteral("firefox-esr.desktop"),
          "Name=My Firefox\nExec=/usr/lib/firefox-esr/firefox-esr %u\n");
    // NoDisplay here and Terminal in the next entry don't remove an application from the list;
    // they make it not regular.
    entry(systemApps(), QStringLiteral("nm-applet.desktop"), "Name=Network\nExec=nm-applet\nNoDisplay=true\n");
    entry(systemApps(), QStringLiteral("htop.desktop"), "Name=Htop\nExec=htop\nTerminal=true\n");
    entry(systemApps(), QStringLiteral("vlc.desktop"), "Name=VLC\nExec=vlc\n");
    // Hidden in the user's folder cancels the system entry of the same name, so process 112 must
    // not be listed.
    entry(userApps(), QStringLiteral("vlc.desktop"), "Name=VLC\nExec=vlc\nHidden=true\n");
    // This entry's program is a plain shell, and process 113 must not be taken for the application
    // because it runs sh -c.
    entry(systemApps(), QStringLiteral("shell.desktop"), "Name=Shell\nExec=sh -c \"echo hi\"\n");
    // A Link is no application, even with an Exec that would fit process 107.
    write(systemApps() + QStringLiteral("/link.desktop"), "[Desktop Entry]\nType=Link\nName=Site\nExec=okular\n");
    // The byte E9 alone is not valid UTF-8, so the entry is dropped and process 115 stays
    // unlisted.
    write(systemApps() + QStringLiteral("/latin1.desktop"),
          "[Desktop Entry]\nType=Application\nName=Caf\xe9\nExec=cafe\n");

    // The launched file counts for a process only if the pid given beside it is its own. Process
    // 105 matches; 106 carries the same two variables and doesn't.
    const QString launched =
        QStringLiteral("GIO_LAUNCHED_DESKTOP_FILE=") + systemApps() + QStringLiteral("/foo.desktop");
    // Seventeen processes, nine of them expected. Left out are a child of the same application
    // (101), root's (102), a zombie (103), a kernel thread without executable (114), and those
    // ruled out by their entry or environment. The kernel adds " (deleted)" to the link of 109
    // when the file was replaced, and that must not spoil the match.
    const Process processes[] = {
        {100, QStringLiteral("/usr/bin/gnome-text-editor"), {QStringLiteral("gnome-text-editor")}},
        {101, QStringLiteral("/usr/bin/gnome-text-editor"), {QStringLiteral("gnome-text-editor")}, 100},  // its child
        {102, QStringLiteral("/usr/bin/gnome-text-editor"), {QStringLiteral("gnome-text-editor")}, 1, 0}, // root's
        {103, QStringLiteral("/usr/bin/gnome-text-editor"), {QStringLiteral("gnome-text-editor")}, 1, user, 'Z'},
        {104,
         QStringLiteral("/usr/bin/python3.11"),
         {QStringLiteral("/usr/bin/python3"), QStringLiteral("/usr/bin/meld"), QStringLiteral("a.txt")}},
        {105,
         QStringLiteral("/opt/foo/bin/foo-real"),
         {QStringLiteral("foo-real")},
         1,
         user,
         'S',
         {launched, QStringLiteral("GIO_LAUNCHED_DESKTOP_FILE_PID=105")}},
        // Inherited from the launcher: the pid is not its own.
        {106,
         QStringLiteral("/opt/foo/bin/helper"),
         {QStringLiteral("helper")},
         1,
         user,
         'S',
         {launched, QStringLiteral("GIO_LAUNCHED_DESKTOP_FILE_PID=105")}},
        {107, QStringLiteral("/usr/bin/okular"), {QStringLiteral("okular"), QStringLiteral("a.pdf")}},
        {108, QStringLiteral("/usr/bin/gimp-2.10"), {QStringLiteral("gimp-2.10")}},
        {109,
         QStringLiteral("/usr/lib/firefox-esr/firefox-esr (deleted)"),
         {QStringLiteral("/usr/lib/firefox-esr/firefox-esr")}},
        {110, QStringLiteral("/usr/bin/nm-applet"), {QStringLiteral("nm-applet")}},
        {111, QStringLiteral("/usr/bin/htop"), {QStringLiteral("htop")}},
        {112, QStringLiteral("/usr/bin/vlc"), {QStringLiteral("vlc")}},
        {113, QStringLiteral("/usr/bin/dash"), {QStringLiteral("sh"), QStringLiteral("-c"), QStringLiteral("echo hi")}},
        {114, QString(), {}},
        {115, QStringLiteral("/usr/bin/cafe"), {QStringLiteral("cafe")}},
        // A program that rewrote its arguments into one text.
        {116,
         QStringLiteral("/usr/lib/firefox-esr/firefox-esr"),
         {QStringLiteral("/usr/lib/firefox-esr/firefox-esr -contentproc 5")},
         1},
    };
    for (const Process& p : processes)
        process(p);

    // Listed by rising pid. Firefox appears twice because 116 is not a child of 109; both have
    // init as parent.
    const QList<RunningApp> expected{
        {100, QStringLiteral("org.gnome.TextEditor"), QStringLiteral("テキスト エディター"),
         QStringLiteral("org.gnome.TextEditor"), true},
        {104, QStringLiteral("meld"), QStringLiteral("Meld"), QString(), true},
        {105, QStringLiteral("foo"), QStringLiteral("Foo"), QString(), true},
        {107, QStringLiteral("kde-okular"), QStringLiteral("Okular"), QString(), true},
        {108, QStringLiteral("gimp"), QStringLiteral("GIMP"), QString(), true},
        {109, QStringLiteral("firefox-esr"), QStringLiteral("My Firefox"), QString(), true},
        {110, QStringLiteral("nm-applet"), QStringLiteral("Network"), QString(), false},
        {111, QStringLiteral("htop"), QStringLiteral("Htop"), QString(), false},
        {116, QStringLiteral("firefox-esr"), QStringLiteral("My Firefox"), QString(), true},
    };
    const XdgRunningApps apps = provider();
    EXPECT_EQ(apps.applications(), expected);
    EXPECT_EQ(apps.byPid(104)->bundleId, QStringLiteral("meld"));
    // A child left out of the list can't be looked up by its pid either.
    EXPECT_FALSE(apps.byPid(101));
    // With two processes of one application, the first in the list is returned.
    EXPECT_EQ(apps.firstWithBundleId(QStringLiteral("firefox-esr"))->pid, 109);
}

TEST_F(RunningAppsTest, NoEntriesNoApplications)
{
    // The application folders are never created here, so this also covers folders that don't
    // exist.
    process({100, QStringLiteral("/usr/bin/okular"), {QStringLiteral("okular")}});
    EXPECT_TRUE(provider().applications().isEmpty());
}

TEST_F(RunningAppsTest, FindsThisProcessInTheRealProcTree)
{
    const QString program = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
    entry(systemApps(), QStringLiteral("jp.example.Tests.desktop"), "Name=Tests\nExec=" + program.toUtf8() + "\n");
    // The real uid replaces the fixed 1000, because the test process belongs to whoever runs it.
    const XdgRunningApps apps(QStringLiteral("/proc"), {systemApps()}, ::getuid());
    const auto self = apps.byPid(static_cast<qint32>(QCoreApplication::applicationPid()));
    ASSERT_TRUE(self);
    EXPECT_EQ(self->bundleId, QStringLiteral("jp.example.Tests"));
}

TEST(ProcessInfo, SignalsNeverReachGroupsOrInit)
{
    // To kill(), -1 means all processes one may signal and 0 the caller's own group, while 1 is
    // init.
    for (const qint32 pid : {-1, 0, 1})
        EXPECT_FALSE(ProcessInfo::canSignal(pid)) << pid;
    EXPECT_TRUE(ProcessInfo::canSignal(static_cast<qint32>(::getpid())));
    const auto own = ProcessInfo::status(QStringLiteral("/proc"), static_cast<qint32>(::getpid()));
    ASSERT_TRUE(own);
    EXPECT_EQ(own->uid, ::getuid());
    EXPECT_EQ(own->parent, static_cast<qint32>(::getppid()));
}
