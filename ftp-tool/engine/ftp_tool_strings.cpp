// The FTP tool's string table. Keep it sorted by id (a test checks).
#include "ftp-tool/engine/ftp_tool_strings.h"

namespace ftptool {
namespace {

constexpr text::StringEntry kFtpToolStrings[] = {
    {130, "信息显示"},
    {139, "名称"},
    {140, "文件大小(KB)"},
    {141, "修改时间"},
    {142, "删除%s文件失败！！！"},
    {143, "不能删除目录！！！"},
    {144, "桌面"},
    {145, "不能上传目录！！！"},
    {147, "文件%s已存在，是否要覆盖原有文件？"},
    {148, "文件%s已存在，是否要覆盖它？"},
    {149, "您还没登陆服务器，请您先连接FTP服务器！！！"},
    {150, "不能往此目录上传文件！！！"},
    {151, "正在上传文件\"%s\"！！！,请稍候..."},
    {152, "正在下载文件\"%s\"！！！,请稍候..."},
    {154, "您真要取消传输吗？"},
    {155, "下载完毕！！！"},
    {156, "上传完毕！！！"},
    {157, "连接%s站点成功！！！"},
    {158, "连接%s站点失败！！！"},
    {159, "%s站点已关闭！！！"},
    {162, "ORVA-KL-FTP"},
    {163, "服务器连接中断请重新连接！"},
    {165, "下载已取消！！！"},
    {166, "上传已取消！！！"},
    {167, "不能建立文件%s！！！"},
    {168, "不能建立目录%s！！！"},
    {169, "文件名%s不能用作本地文件名，已跳过！！！"},
    {170, "目录%s层次太深，未下载！！！"},
    {171, "不能打开文件%s！！！"},
    {172, "文件名%s不能用作本地文件名！！！"},
    {184, "输出路径不能为空！！！"},
    {57344, "PELTO-FTP"},
};

constexpr text::StringTable kTable{kFtpToolStrings};

}  // namespace

const text::StringTable& ftpToolStrings() {
    return kTable;
}

std::string_view ftpToolString(int id) {
    return kTable.get(id);
}

std::string formatString(int id, std::initializer_list<text::FormatArg> args) {
    const std::string_view format = ftpToolString(id);
    if (auto text = text::formatPrintf(format, args)) return *text;
    return std::string(format);
}

}  // namespace ftptool
