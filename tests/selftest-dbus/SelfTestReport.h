#pragma once

#include <QFile>
#include <QString>
#include <QStringList>

#include <optional>

// A self-test report as the test reads it: the case lines, the memory lines, the total.
struct SelfTestReport {
    QString text;
    QStringList lines;

    // None when the file is missing or has no total line as its last line.
    static std::optional<SelfTestReport> read(const QString& path)
    {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return std::nullopt;
        SelfTestReport report;
        report.text = QString::fromUtf8(file.readAll());
        report.lines = report.text.split(QLatin1Char('\n'));
        if (!report.lines.last().startsWith(QStringLiteral("合計: ")))
            return std::nullopt;
        return report;
    }

    QString total() const { return lines.last(); }
    // Lines of a verdict: "OK …" or "NG …"; a detail line starts with four blanks.
    QStringList verdicts() const
    {
        QStringList found;
        for (const QString& line : lines) {
            if (line.startsWith(QStringLiteral("OK ")) || line.startsWith(QStringLiteral("NG ")))
                found << line;
        }
        return found;
    }
    // The round-1 case lines: every verdict that is no memory or repeat result.
    QStringList caseLines() const
    {
        QStringList found;
        for (const QString& line : verdicts()) {
            const QString what = line.mid(3);
            if (!what.startsWith(QStringLiteral("メモリ: ")) && !what.startsWith(QStringLiteral("くり返し: ")) &&
                !what.contains(QStringLiteral("周目 ")))
                found << line;
        }
        return found;
    }
    QString lineStarting(const QString& start) const
    {
        for (const QString& line : lines) {
            if (line.startsWith(start))
                return line;
        }
        return {};
    }
};
