#include "monitor/ui/dialogs/return_info_dlg.h"

#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextCursor>
#include <QTextDocument>
#include <iostream>
#include <optional>
#include <string_view>

#include "platform/file/atomic_file.h"
#include "platform/text/printf_format.h"
#include "platform/ui/file_chooser.h"
#include "platform/ui/message_service.h"
#include "platform/ui/qt_text.h"

namespace {

using ui::ControlKind;

constexpr ui::ControlTemplate kControls[] = {
    {CReturnInfoDlg::kEditId,
     ControlKind::Edit,
     "",
     {7, 7, 266, 149},
     ui::kMultiLine | ui::kHScroll | ui::kVScroll},
    {CReturnInfoDlg::kClearId, ControlKind::PushButton, "清除", {45, 168, 50, 14}},
    {CReturnInfoDlg::kSaveId, ControlKind::PushButton, "保存", {109, 168, 50, 14}},
    {CReturnInfoDlg::kCloseId, ControlKind::PushButton, "关闭", {168, 168, 50, 14}},
};
constexpr ui::DialogTemplate kTemplate{
    CReturnInfoDlg::kDialogId, "返回信息", 280, 189, kControls, "宋体", 10};

constexpr int kFilterString = 159;  // "所有文件(*.*)|*.*||"
constexpr char kTextFilter[] = "文本文件(*.txt)|*.txt|";
constexpr int kCannotCreateFile = 146;  // "不能建立文件%s!"

using ui::qs;

}  // namespace

const ui::DialogTemplate& CReturnInfoDlg::dialogTemplateData() {
    return kTemplate;
}

CReturnInfoDlg::CReturnInfoDlg(monitor::MessageWindowText& text, QWidget* parent)
    : ui::Dialog(kTemplate, parent), text_(text) {
    // The window only hides and never closes: it must not keep the program running on its own.
    setAttribute(Qt::WA_QuitOnClose, false);
    onCommand(kClearId, [this] { OnClear(); });
    onCommand(kSaveId, [this] { OnSave(); });
    // A long watch appends many replies: no undo record of each of them is kept.
    if (auto* edit = qobject_cast<QPlainTextEdit*>(item(kEditId)))
        edit->document()->setUndoRedoEnabled(false);
}

bool CReturnInfoDlg::onInitDialog() {
    // The edit starts empty: the first showing puts the current text in (and so scrolls by the
    // one line that an empty edit counts).
    shownBytes_ = 0;
    shownRevision_.reset();
    setItemText(kEditId, "");
    enableItem(kClearId, true);
    return true;
}

void CReturnInfoDlg::refill() {
    const std::string_view current = text_.currentText();
    setItemText(kEditId, monitor::textForEdit(current));
    shownBytes_ = current.size();
    shownRevision_ = text_.revision();
}

bool CReturnInfoDlg::showsStartOfCurrentText() const {
    return shownRevision_ == text_.revision() && shownBytes_ <= text_.currentText().size();
}

void CReturnInfoDlg::showCurrentText() {
    auto* edit = qobject_cast<QPlainTextEdit*>(item(kEditId));
    if (edit == nullptr) return;
    const int lines = lineCount(kEditId);
    if (showsStartOfCurrentText() && !edit->document()->isModified()) {
        // Only the new text goes in: the edit is not rebuilt for every reply.
        const std::string_view current = text_.currentText();
        const std::string tail = monitor::editTailFrom(current, shownBytes_);
        if (!tail.empty()) {
            QTextCursor end(edit->document());
            end.movePosition(QTextCursor::End);
            end.insertText(qs(tail));
            edit->document()->setModified(false);
        }
        shownBytes_ = current.size();
    } else {
        refill();
    }
    edit->verticalScrollBar()->setValue(lines);
}

std::string CReturnInfoDlg::savedBytes() const {
    const auto* edit = qobject_cast<const QPlainTextEdit*>(item(kEditId));
    if (edit == nullptr) return {};
    if (!edit->document()->isModified() && showsStartOfCurrentText())
        return monitor::messageTextBytes(text_.currentText().substr(0, shownBytes_));
    // The user typed into the edit, or the text changed since it was shown (a query emptied
    // it): save what the edit shows, with the renderers' line ends. The document's own text,
    // whose block separators and line breaks (Shift+Enter) are line ends here, keeps every other
    // character as it is.
    QString shown = edit->document()->toRawText();
    shown.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    shown.replace(QChar::LineSeparator, QLatin1Char('\n'));
    return monitor::messageTextBytes(monitor::editTextForSave(shown.toStdString()));
}

void CReturnInfoDlg::OnClear() {
    text_.clearAll();
    refill();
}

void CReturnInfoDlg::OnSave() {
    const std::string bytes = savedBytes();
    ui::FileRequest request;
    request.kind = ui::FileRequest::Kind::Save;
    // Text files first, every file as the original offered; a name given without an extension
    // is saved as a text file.
    request.filter = std::string(kTextFilter) + std::string(ui::stringText(kFilterString));
    request.defaultSuffix = "txt";
    const std::optional<std::string> path = ui::fileChooser().choose(this, request);
    if (!path) return;
    const file::WriteResult written = file::writeFileAtomically(*path, bytes);
    if (written.ok) return;
    std::cerr << "message text not saved: " << written.detail << '\n';
    if (written.failure == file::WriteFailure::Create) {
        ui::showFormatted(kCannotCreateFile, {*path});
    } else {
        // No string of the table says that a created file could not be written.
        const std::optional<std::string> text = text::formatPrintf(kSaveFailedText, {*path});
        ui::messageBox(text.value_or(std::string(kSaveFailedText)));
    }
}

void CReturnInfoDlg::onOK() {
    hide();
}
