// Reads back a PDF that a test printed, with Debian's poppler-utils (installed by scripts/setup):
// the page count from pdfinfo and the text of one page from pdftotext. Qt tests only.
#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>
#include <optional>

namespace testsupport {

// Standard output of `program` with `args`, or nothing when it cannot be run or fails.
inline std::optional<QString> runTool(const QString& program, const QStringList& args) {
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(30000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return std::nullopt;
    return QString::fromUtf8(p.readAllStandardOutput());
}

// The number of pages, or -1 when the file cannot be read as a PDF.
inline int pdfPageCount(const QString& path) {
    const auto info = runTool(QStringLiteral("/usr/bin/pdfinfo"), {path});
    if (!info) return -1;
    for (const QString& line : info->split('\n')) {
        if (line.startsWith(QLatin1String("Pages:"))) return line.mid(6).trimmed().toInt();
    }
    return -1;
}

// The text of page `page` (from 1) in reading order, lines kept; empty when it cannot be read.
inline QString pdfPageText(const QString& path, int page) {
    const QString n = QString::number(page);
    return runTool(QStringLiteral("/usr/bin/pdftotext"), {"-layout", "-f", n, "-l", n, path, "-"})
        .value_or(QString());
}

}  // namespace testsupport
