// Dialog 151 "返回信息": the modeless window of the message window (CMessageWindow). It shows
// the current text in edit 1077 (editable, no wrapping, both scroll bars) and has three buttons:
// 2 "清除" empties both texts, 3 "保存" saves what the edit shows, 1 "关闭" hides the window.
// Esc and the close box are command 2 as well: they clear and the window stays open.
// GUI thread only; owned by CMessageWindow.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "monitor/core/replies/message_window_text.h"
#include "platform/ui/dialog.h"

class CReturnInfoDlg : public ui::Dialog {
    Q_OBJECT
  public:
    static constexpr int kDialogId = 151;
    static constexpr int kEditId = 1077;
    static constexpr int kClearId = 2;
    static constexpr int kSaveId = 3;
    static constexpr int kCloseId = 1;

    static const ui::DialogTemplate& dialogTemplateData();

    explicit CReturnInfoDlg(monitor::MessageWindowText& text, QWidget* parent = nullptr);

    // Steps 2 to 4 of showing: n = the edit's line count, the edit then shows the current text
    // (only the new text is appended when the edit already shows the start of it; it is filled
    // again after the text was cleared, restored or lost its oldest lines), and the edit is
    // scrolled down from the top by n lines. The edit keeps no undo record of what it is given.
    void showCurrentText();
    // The bytes "保存" writes: the GBK bytes of what the edit shows.
    std::string savedBytes() const;

    void OnClear();
    // "保存": the save-file dialog, then the file is written whole or not at all (a temporary
    // file beside it, renamed over it). A file that cannot be created shows string 146 with the
    // path; a write that fails afterwards shows `kSaveFailedText` with the path, and an older
    // file of that name stays as it was. The window and its text stay in both cases.
    void OnSave();
    static constexpr std::string_view kSaveFailedText = "写文件%s失败，文件没有保存！";

  protected:
    bool onInitDialog() override;
    void onOK() override;

  private:
    void refill();
    // Whether the edit shows the first shownBytes_ bytes of the current text as it is now.
    bool showsStartOfCurrentText() const;

    monitor::MessageWindowText& text_;
    // What the edit shows: the first shownBytes_ bytes of the current text of this revision.
    std::size_t shownBytes_ = 0;
    std::optional<std::uint64_t> shownRevision_;
};
