#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// The "[Desktop Entry]" group of one application entry (.desktop file), as far as the list of
// running applications needs it.
struct DesktopEntry {
    QString id;                  // the desktop file id without ".desktop", e.g. "org.gnome.TextEditor"
    std::optional<QString> name; // Name[ja], else Name
    QString icon;                // Icon= as written: a theme name or an absolute path
    bool hidden = false;         // Hidden=true: the entry counts as deleted
    bool shown = true;           // false with NoDisplay=true or Terminal=true (no window of its own)
    // The file names of the programs it starts: Exec's program (behind env, a shell or an
    // interpreter: the script) and TryExec's.
    QStringList programs;

    // nullopt when the file cannot be read, is not UTF-8 or is not of type Application.
    static std::optional<DesktopEntry> read(const QString& path, const QString& id);
    // The words of an Exec value by the Desktop Entry quoting rules (string escapes already undone).
    static QStringList execWords(const QString& exec);
    // The script that a launcher's words (the launcher first) run; empty for "-c" and a command text.
    static QString scriptWord(const QStringList& words);
    // Shells and interpreters: their process names say nothing about the application.
    static bool isLauncher(const QString& fileName);
};
