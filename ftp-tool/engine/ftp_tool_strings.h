// The FTP tool's strings by number (UTF-8). An unknown id gives an empty text.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

#include "platform/text/printf_format.h"
#include "platform/text/string_table.h"

namespace ftptool {

inline constexpr int kAppTitleString = 57344;    // "PELTO-FTP": caption of the framework's boxes
inline constexpr int kInfoCaptionString = 130;   // "信息显示": caption of the tool's own boxes
inline constexpr int kMainCaptionString = 162;   // "ORVA-KL-FTP": the main window's caption
inline constexpr int kIdleStatusString = 57345;  // "就绪": the status bar's idle text

// Sites and login.
inline constexpr int kNoAddressString = 129;         // "请输入目标主机IP地址！！！"
inline constexpr int kNoUserString = 131;            // "用户名不能为空！！！"
inline constexpr int kConnectFailedBoxString = 133;  // "连接失败！！！"
inline constexpr int kServerColumnString = 136;      // "服务器"
inline constexpr int kUserColumnString = 137;        // "用户名"
inline constexpr int kPortColumnString = 138;        // "端口号"
inline constexpr int kSiteFileKeptString = 190;  // "站点文件%s已损坏，原文件已另存为%s！！！"
inline constexpr int kSiteFileNotSavedString = 191;  // "站点文件%s保存失败！！！"
inline constexpr int kPasswordsUnreadableString = 192;  // "有%d个站点的密码无法读取，请重新输入！！！"
inline constexpr int kUnstorableTextString = 193;   // "输入的内容含有不能保存的字符！！！"
inline constexpr int kSiteFileDamagedString = 194;  // "站点文件%s已损坏！！！"

// Messages of the session, the transfer operations and the transfer runs.
inline constexpr int kUploadOverwriteString = 147;     // "文件%s已存在，是否要覆盖原有文件？"
inline constexpr int kDownloadOverwriteString = 148;   // "文件%s已存在，是否要覆盖它？"
inline constexpr int kUploadingString = 151;           // "正在上传文件"%s"！！！,请稍候..."
inline constexpr int kDownloadingString = 152;         // "正在下载文件"%s"！！！,请稍候..."
inline constexpr int kCancelQuestionString = 154;      // "您真要取消传输吗？"
inline constexpr int kDownloadDoneString = 155;        // "下载完毕！！！"
inline constexpr int kUploadDoneString = 156;          // "上传完毕！！！"
inline constexpr int kConnectedString = 157;           // "连接%s站点成功！！！"
inline constexpr int kConnectFailedString = 158;       // "连接%s站点失败！！！"
inline constexpr int kSiteClosedString = 159;          // "%s站点已关闭！！！"
inline constexpr int kDownloadCancelledString = 165;   // "下载已取消！！！"
inline constexpr int kUploadCancelledString = 166;     // "上传已取消！！！"
inline constexpr int kCannotCreateFileString = 167;    // "不能建立文件%s！！！"
inline constexpr int kCannotCreateFolderString = 168;  // "不能建立目录%s！！！"
inline constexpr int kUnsafeNameString = 169;  // "文件名%s不能用作本地文件名，已跳过！！！"
inline constexpr int kTooDeepString = 170;     // "目录%s层次太深，未下载！！！"
inline constexpr int kCannotOpenFileString = 171;        // "不能打开文件%s！！！"
inline constexpr int kControlCharacterNameString = 173;  // "文件名%s含有控制字符，已跳过！！！"
inline constexpr int kDownloadFailedString = 174;        // "下载文件%s失败！！！"
inline constexpr int kUploadFailedString = 175;          // "上传文件%s失败！！！"
// "下载结束：完成%d个文件，跳过%d个，失败%d个！！！" and the upload's
inline constexpr int kDownloadEndedString = 176;
inline constexpr int kUploadEndedString = 177;
inline constexpr int kNoOpenerString = 178;          // "没有能打开文件%s的程序！！！"
inline constexpr int kListingString = 179;           // "正在读取目录%s，请稍候..."
inline constexpr int kDeletingString = 180;          // "正在删除文件%s，请稍候..."
inline constexpr int kListingCancelledString = 181;  // "读取目录%s已取消！！！"
inline constexpr int kDeleteCancelledString = 182;   // "删除已取消！！！"
inline constexpr int kOpenCancelledString = 183;     // "打开文件%s已取消！！！"
inline constexpr int kListingFailedString = 185;     // "读取目录%s失败！！！"
inline constexpr int kNotRegularFileString = 195;    // "文件%s不是普通文件，已跳过！！！"
inline constexpr int kLeftOnServerString = 196;      // "站点上留有未传完的文件%s！！！"
// "下载结束：完成%d个文件，跳过%d个，下载失败%d个，转换失败%d个！！！": the end of a run that converts
inline constexpr int kDownloadConvertEndedString = 201;

// Messages of the conversion of downloaded recorder files (a line each in the message pane; the
// system's reason follows where there is one).
inline constexpr int kConvertFailedString = 202;       // "转换文件%s失败！！！"
inline constexpr int kConvertWriteFailedString = 203;  // "转换文件%s失败，不能写入文件%s！！！"
inline constexpr int kConvertDamagedString = 204;  // "文件%s数据不完整或已损坏，只转换了前%d秒！！！"
inline constexpr int kOutputFolderLinkString = 205;  // "输出目录%s是符号链接，不能写入！！！"
inline constexpr int kSacWriteFailedString = 206;    // "不能写入SAC文件%s！！！"
inline constexpr int kTextWriteFailedString = 207;   // "不能写入分道文本文件%s！！！"
inline constexpr int kNotConvertedString = 208;  // "文件%s不在ctn或evt目录中，未转换！！！"

// Texts and messages of the file-list view and its dialogs.
inline constexpr int kNameColumnString = 139;          // "名称"
inline constexpr int kSizeColumnString = 140;          // "文件大小(KB)"
inline constexpr int kTimeColumnString = 141;          // "修改时间"
inline constexpr int kDeleteFailedString = 142;        // "删除%s文件失败！！！"
inline constexpr int kCannotDeleteFolderString = 143;  // "不能删除目录！！！"
inline constexpr int kDesktopString = 144;             // "桌面"
inline constexpr int kCannotUploadFolderString = 145;  // "不能上传目录！！！"
inline constexpr int kNotConnectedString = 149;  // "您还没登陆服务器，请您先连接FTP服务器！！！"
inline constexpr int kNoUploadToRootString = 150;     // "不能往此目录上传文件！！！"
inline constexpr int kConnectionLostString = 163;     // "服务器连接中断请重新连接！"
inline constexpr int kUnusableNameString = 172;       // "文件名%s不能用作本地文件名！！！"
inline constexpr int kEmptyOutputFolderString = 184;  // "输出路径不能为空！！！"

const text::StringTable& ftpToolStrings();
std::string_view ftpToolString(int id);

// String `id` used as a printf-style format with these arguments; the text as it stands when the
// format and the arguments do not agree.
std::string formatString(int id, std::initializer_list<text::FormatArg> args);

}  // namespace ftptool
