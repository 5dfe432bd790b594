/*
 * Asks for a file or folder through a replaceable chooser. Callers get the current one from
 * fileChooser and call choose, which drops the filter index from what chooseWithFilter returns.
 * The Qt chooser converts the filter text, runs a modal dialog and maps the selected filter back
 * to its index; the scripted one takes prepared answers in order. The installed chooser is a plain
 * pointer shared by the process, so it must outlive its installation.
 */
#include "platform/ui/file_chooser.h"

#include <QFileDialog>
#include <QHeaderView>
#include <QStringList>
#include <QTreeView>
#include <filesystem>

#include "platform/ui/failure_reporter.h"
#include "platform/ui/qt_text.h"

namespace ui {
namespace {

FileChooser* installedChooser = nullptr;

// The column of the modification date in Qt's file dialog.
constexpr int kDateColumn = 3;

}  // namespace

QString qtFileFilter(std::string_view filter) {
    const QStringList parts = qs(filter).split(QLatin1Char('|'));
    QStringList filters;
    // Steps over whole pairs, so the empty part after a single closing bar is ignored: "a|b|"
    // splits into three parts and gives one filter.
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        const QString& text = parts[i];
        if (text.isEmpty()) break;  // "||" ends the list
        QStringList patterns = parts[i + 1].split(QLatin1Char(';'), Qt::SkipEmptyParts);
        for (QString& p : patterns) {
            p = p.trimmed();
            if (p == QStringLiteral("*.*")) p = QStringLiteral("*");
        }
        // A text that names its patterns in brackets at its end ("文本文件(*.txt)") gets the
        // patterns in those brackets, so that they show once; another text gets them added.
        const QString shown = QLatin1Char('(') + patterns.join(QLatin1Char(' ')) + QLatin1Char(')');
        // The last bracket is taken, so earlier brackets in the text stay. With open > 0 a text
        // that is nothing but a bracket is kept whole and gets the patterns appended.
        const qsizetype open = text.lastIndexOf(QLatin1Char('('));
        if (text.endsWith(QLatin1Char(')')) && open > 0) {
            filters << text.left(open) + shown;
        } else {
            filters << text + QLatin1Char(' ') + shown;
        }
    }
    return filters.join(QStringLiteral(";;"));
}

std::optional<std::string> FileChooser::choose(QWidget* parent, const FileRequest& request) {
    std::optional<FileChoice> choice = chooseWithFilter(parent, request);
    if (!choice) return std::nullopt;
    return std::move(choice->path);
}

std::unique_ptr<QFileDialog> makeFileDialog(QWidget* parent, const FileRequest& request) {
    // The dialog object rather than the static calls: only it adds a default suffix (and asks
    // about overwriting the file of the name it made), and its columns can be fitted.
    auto dialog = std::make_unique<QFileDialog>(parent, qs(request.title), qs(request.defaultName),
                                                qtFileFilter(request.filter));
    switch (request.kind) {
        case FileRequest::Kind::Save:
            dialog->setAcceptMode(QFileDialog::AcceptSave);
            dialog->setFileMode(QFileDialog::AnyFile);
            dialog->setDefaultSuffix(qs(request.defaultSuffix));
            break;
        case FileRequest::Kind::Open:
            dialog->setAcceptMode(QFileDialog::AcceptOpen);
            dialog->setFileMode(QFileDialog::ExistingFile);
            break;
        case FileRequest::Kind::Folder:
            dialog->setAcceptMode(QFileDialog::AcceptOpen);
            dialog->setFileMode(QFileDialog::Directory);
            dialog->setOption(QFileDialog::ShowDirsOnly, true);
            break;
    }
    // Qt's own dialog (where the platform has none of its own): the dates show whole.
    if (auto* details = dialog->findChild<QTreeView*>(QStringLiteral("treeView"))) {
        QHeaderView* header = details->header();
        // The resize mode may be set just for a section that exists, hence the count check.
        if (header->count() > kDateColumn)
            header->setSectionResizeMode(kDateColumn, QHeaderView::ResizeToContents);
    }
    return dialog;
}

std::optional<FileChoice> QtFileChooser::chooseWithFilter(QWidget* parent, const FileRequest& request) {
    const std::unique_ptr<QFileDialog> dialog = makeFileDialog(parent, request);
    // Cancelling and accepting without a file both come back as nullopt.
    if (dialog->exec() != QDialog::Accepted || dialog->selectedFiles().isEmpty()) return std::nullopt;
    const QString path = dialog->selectedFiles().constFirst();
    const QString selected = dialog->selectedNameFilter();
    const QString filters = qtFileFilter(request.filter);
    if (path.isEmpty()) return std::nullopt;
    const QByteArray bytes = path.toUtf8();
    // The dialog reports the filter as text, so its index is found by splitting the same converted
    // string that the dialog was given. With "a|*.x|b|*.y", selecting "b (*.y)" gives 1. Two pairs
    // with identical text both give the first index, and an unknown text gives 0.
    const qsizetype index = filters.split(QStringLiteral(";;")).indexOf(selected);
    return FileChoice{std::string(bytes.constData(), static_cast<std::size_t>(bytes.size())),
                      index < 0 ? 0 : static_cast<int>(index)};
}

std::optional<FileChoice> ScriptedFileChooser::chooseWithFilter(QWidget*, const FileRequest& request) {
    // Recorded before the answer is looked up, so an unexpected request also shows in requests().
    requests_.push_back(request);
    if (answers_.empty()) {
        reportFailure("unexpected file chooser");
        return std::nullopt;
    }
    std::optional<FileChoice> answer = std::move(answers_.front());
    answers_.pop_front();
    // A scripted cancel is an empty optional taken from the queue; it has no path to complete and,
    // unlike an empty queue, reports no failure.
    if (answer && request.kind == FileRequest::Kind::Save)
        answer->path = withDefaultSuffix(answer->path, request.defaultSuffix);
    return answer;
}

std::string withDefaultSuffix(const std::string& path, const std::string& suffix) {
    if (suffix.empty()) return path;
    const std::filesystem::path name = std::filesystem::path(path).filename();
    // With suffix "txt", "report" becomes "report.txt", while "v1.2" stays because ".2" counts as
    // an extension. A path ending in a slash has no file name and stays too. A name such as ".cfg"
    // has no extension by the filesystem rules and becomes ".cfg.txt".
    if (name.empty() || name.has_extension()) return path;
    return path + "." + suffix;
}

FileChooser& fileChooser() {
    static QtFileChooser qtChooser;
    return installedChooser != nullptr ? *installedChooser : qtChooser;
}

// Null brings back the Qt chooser. The previous pointer is returned so that a scope can restore
// it, which keeps nested replacements in order.
FileChooser* setFileChooser(FileChooser* chooser) {
    FileChooser* previous = installedChooser;
    installedChooser = chooser;
    return previous;
}

}  // namespace ui
