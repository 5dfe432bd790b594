// File and folder choosers: the platform's dialogs in the program, scripted answers in tests.
// Filters are given in the original's form, "text|pattern|text|pattern||" (string 159
// "所有文件(*.*)|*.*||"), and converted for Qt; "*.*" means every file, as it did there.
// Choosing never changes the current directory. Qt's own dialog (where the platform offers none)
// opens with its date column wide enough for the dates. GUI thread only.
#pragma once

#include <QString>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class QFileDialog;
class QWidget;

namespace ui {

// "文本文件(*.txt)|*.txt|" -> "文本文件(*.txt)": a text ending in its patterns in brackets shows
// the patterns Qt is given there, once ("所有文件(*.*)|*.*||" -> "所有文件(*)"); another text
// gets them added ("文本|*.txt" -> "文本 (*.txt)"). Several pairs are joined with ";;".
QString qtFileFilter(std::string_view filter);

struct FileChoice {
    std::string path;     // UTF-8
    int filterIndex = 0;  // the selected pair of the request's filter, from 0
};

struct FileRequest {
    enum class Kind { Save, Open, Folder };
    Kind kind = Kind::Save;
    std::string filter;       // original form
    std::string defaultName;  // initial file name, may be empty
    std::string title;        // empty: the platform's default title
    // A save: added after a dot to a chosen file name that has no extension (the chooser asks
    // before overwriting the file of that full name). Empty: the name is taken as chosen.
    std::string defaultSuffix;
};

// `path` with ".suffix" added when its file name has no extension (and `suffix` is not empty).
std::string withDefaultSuffix(const std::string& path, const std::string& suffix);

class FileChooser {
  public:
    virtual ~FileChooser() = default;
    // The chosen path (UTF-8), or nullopt when the user cancelled. A save chooser asks before
    // overwriting an existing file.
    std::optional<std::string> choose(QWidget* parent, const FileRequest& request);
    // The same, with the filter that was selected when the user chose.
    virtual std::optional<FileChoice> chooseWithFilter(QWidget* parent, const FileRequest& request) = 0;
};

// The dialog the program's chooser runs for `request`, not yet shown.
std::unique_ptr<QFileDialog> makeFileDialog(QWidget* parent, const FileRequest& request);

class QtFileChooser : public FileChooser {
  public:
    std::optional<FileChoice> chooseWithFilter(QWidget* parent, const FileRequest& request) override;
};

// Answers from a list written beforehand, as the user's choice in the platform's dialog (a save
// answer gets the request's default suffix as the dialog adds it); records every request. A
// request with no answer left is a failure (reported) and is answered as cancelled.
class ScriptedFileChooser : public FileChooser {
  public:
    void answer(std::optional<std::string> path, int filterIndex = 0) {
        answers_.push_back(path ? std::optional<FileChoice>(FileChoice{std::move(*path), filterIndex})
                                : std::nullopt);
    }
    std::optional<FileChoice> chooseWithFilter(QWidget* parent, const FileRequest& request) override;
    const std::vector<FileRequest>& requests() const { return requests_; }

  private:
    std::deque<std::optional<FileChoice>> answers_;
    std::vector<FileRequest> requests_;
};

FileChooser& fileChooser();
FileChooser* setFileChooser(FileChooser* chooser);

class ScopedFileChooser {
  public:
    explicit ScopedFileChooser(FileChooser& chooser) : previous_(setFileChooser(&chooser)) {}
    ~ScopedFileChooser() { setFileChooser(previous_); }
    ScopedFileChooser(const ScopedFileChooser&) = delete;
    ScopedFileChooser& operator=(const ScopedFileChooser&) = delete;

  private:
    FileChooser* previous_;
};

}  // namespace ui
