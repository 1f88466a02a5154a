/*
 * Checks an unpacked application folder in two stages: first the program file's type, execute bit
 * and ELF header, then the mode of the folder and of everything below it. The first problem found
 * ends the check and is returned as text.
 */
#include "update/UpdateBundleCheck.h"

#include <QDirIterator>
#include <QFile>

#include <elf.h>
#include <sys/stat.h>

namespace {

constexpr const char* program = "/Contents/MacOS/tavrel";

#if defined(__x86_64__)
constexpr int machine = EM_X86_64;
#elif defined(__aarch64__)
constexpr int machine = EM_AARCH64;
#elif defined(__i386__)
constexpr int machine = EM_386;
#elif defined(__arm__)
constexpr int machine = EM_ARM;
#elif defined(__riscv)
constexpr int machine = EM_RISCV;
#else
#error "Unknown machine: name its ELF machine here"
#endif

std::optional<struct stat> status(const QString& path)
{
    // lstat describes a link itself, so a link in the program's place fails the regular-file test.
    struct stat st {};
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
        return std::nullopt;
    return st;
}

bool isOwnElf(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray head = file.read(sizeof(Elf64_Ehdr));
    // The fields read below end at byte 20: 16 of identification, then two each for type and
    // machine.
    if (head.size() < EI_NIDENT + 4 || !head.startsWith(ELFMAG))
        return false;
    const auto ident = reinterpret_cast<const unsigned char*>(head.constData());
    const unsigned char wantedClass = sizeof(void*) == 8 ? ELFCLASS64 : ELFCLASS32;
    if (ident[EI_CLASS] != wantedClass || ident[EI_DATA] != ELFDATA2LSB)
        return false;
    // e_type and e_machine follow the identification in both classes.
    const int type = ident[EI_NIDENT] | (ident[EI_NIDENT + 1] << 8);
    // The low byte comes first: 0x3E, 0x00 gives 62, which is EM_X86_64.
    const int arch = ident[EI_NIDENT + 2] | (ident[EI_NIDENT + 3] << 8);
    // ET_DYN is accepted because position-independent executables carry that type.
    return (type == ET_EXEC || type == ET_DYN) && arch == machine;
}

} // namespace

namespace UpdateBundleCheck {

std::optional<QString> problem(const QString& bundlePath)
{
    const QString executable = bundlePath + QLatin1String(program);
    const std::optional<struct stat> st = status(executable);
    if (!st || !S_ISREG(st->st_mode) || (st->st_mode & S_IXUSR) == 0)
        return QStringLiteral("Contents/MacOS/tavrel が実行できるファイルではありません");
    if (!isOwnElf(executable))
        return QStringLiteral("Contents/MacOS/tavrel がこのコンピュータのプログラムではありません");
    QDirIterator it(bundlePath, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    // The iterator yields only what lies below the folder, so the folder itself is added here.
    QStringList paths{bundlePath};
    while (it.hasNext())
        paths << it.next();
    for (const QString& path : paths) {
        const std::optional<struct stat> entry = status(path);
        if (!entry)
            return path + QStringLiteral(" を読めません");
        // Linux reports mode 0777 for links, which would fail the test below for every link.
        if (S_ISLNK(entry->st_mode))
            continue;
        // Mode 0755 passes, and so does 0775, as group write is not tested; 0757 is refused for
        // its write bit for others.
        if ((entry->st_mode & (S_ISUID | S_ISGID | S_IWOTH)) != 0)
            return path + QStringLiteral(" の権限が広すぎます");
    }
    return std::nullopt;
}

} // namespace UpdateBundleCheck
