#include "platform/ui/file_chooser.h"

#include <QFileDialog>
#include <QStringList>
#include <filesystem>

#include "platform/ui/failure_reporter.h"
#include "platform/ui/qt_text.h"

namespace ui {
namespace {

FileChooser* installedChooser = nullptr;

}  // namespace

QString qtFileFilter(std::string_view filter) {
    const QStringList parts = qs(filter).split(QLatin1Char('|'));
    QStringList filters;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        const QString& text = parts[i];
        if (text.isEmpty()) break;  // "||" ends the list
        QStringList patterns = parts[i + 1].split(QLatin1Char(';'), Qt::SkipEmptyParts);
        for (QString& p : patterns) {
            p = p.trimmed();
            if (p == QStringLiteral("*.*")) p = QStringLiteral("*");
        }
        filters << text + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) + QLatin1Char(')');
    }
    return filters.join(QStringLiteral(";;"));
}

std::optional<std::string> FileChooser::choose(QWidget* parent, const FileRequest& request) {
    std::optional<FileChoice> choice = chooseWithFilter(parent, request);
    if (!choice) return std::nullopt;
    return std::move(choice->path);
}

std::optional<FileChoice> QtFileChooser::chooseWithFilter(QWidget* parent, const FileRequest& request) {
    QString path;
    const QString title = qs(request.title);
    const QString filters = qtFileFilter(request.filter);
    QString selected;
    switch (request.kind) {
        case FileRequest::Kind::Save: {
            // The dialog object rather than the static call: only it adds a default suffix (and
            // asks about overwriting the file of the name it made).
            QFileDialog dialog(parent, title, qs(request.defaultName), filters);
            dialog.setAcceptMode(QFileDialog::AcceptSave);
            dialog.setFileMode(QFileDialog::AnyFile);
            dialog.setDefaultSuffix(qs(request.defaultSuffix));
            if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty()) {
                path = dialog.selectedFiles().constFirst();
                selected = dialog.selectedNameFilter();
            }
            break;
        }
        case FileRequest::Kind::Open:
            path = QFileDialog::getOpenFileName(parent, title, qs(request.defaultName), filters, &selected);
            break;
        case FileRequest::Kind::Folder:
            path = QFileDialog::getExistingDirectory(parent, title, qs(request.defaultName),
                                                     QFileDialog::ShowDirsOnly);
            break;
    }
    if (path.isEmpty()) return std::nullopt;
    const QByteArray bytes = path.toUtf8();
    const qsizetype index = filters.split(QStringLiteral(";;")).indexOf(selected);
    return FileChoice{std::string(bytes.constData(), static_cast<std::size_t>(bytes.size())),
                      index < 0 ? 0 : static_cast<int>(index)};
}

std::optional<FileChoice> ScriptedFileChooser::chooseWithFilter(QWidget*, const FileRequest& request) {
    requests_.push_back(request);
    if (answers_.empty()) {
        reportFailure("unexpected file chooser");
        return std::nullopt;
    }
    std::optional<FileChoice> answer = std::move(answers_.front());
    answers_.pop_front();
    if (answer && request.kind == FileRequest::Kind::Save)
        answer->path = withDefaultSuffix(answer->path, request.defaultSuffix);
    return answer;
}

std::string withDefaultSuffix(const std::string& path, const std::string& suffix) {
    if (suffix.empty()) return path;
    const std::filesystem::path name = std::filesystem::path(path).filename();
    if (name.empty() || name.has_extension()) return path;
    return path + "." + suffix;
}

FileChooser& fileChooser() {
    static QtFileChooser qtChooser;
    return installedChooser != nullptr ? *installedChooser : qtChooser;
}

FileChooser* setFileChooser(FileChooser* chooser) {
    FileChooser* previous = installedChooser;
    installedChooser = chooser;
    return previous;
}

}  // namespace ui
