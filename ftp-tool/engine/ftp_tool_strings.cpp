// The FTP tool's string table. Keep it sorted by id (a test checks).
#include "ftp-tool/engine/ftp_tool_strings.h"

namespace ftptool {
namespace {

// Entries with placeholders are formats, and their number, order and kind must match the arguments
// callers pass: 190 takes two texts, 192 a number. Entries 32776 to 32799 hold two texts separated
// by a line feed.
constexpr text::StringEntry kFtpToolStrings[] = {
    {129, "请输入目标主机IP地址！！！"},
    {130, "信息显示"},
    {131, "用户名不能为空！！！"},
    {133, "连接失败！！！"},
    {136, "服务器"},
    {137, "用户名"},
    {138, "端口号"},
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
    {190, "站点文件%s已损坏，原文件已另存为%s！！！"},
    {191, "站点文件%s保存失败！！！"},
    {192, "有%d个站点的密码无法读取，请重新输入！！！"},
    {193, "输入的内容含有不能保存的字符！！！"},
    {194, "站点文件%s已损坏！！！"},
    {32776, "站点管理\n站点管理器"},
    {32778, "删除文件\n删除本地文件"},
    {32779, "删除文件\n删除站点文件"},
    {32780, "上传文件\n上传文件"},
    {32781, "下载文件\n下载文件"},
    {32788, "连接管理\n连接服务器"},
    {32789, "连接管理\n断开站点连接"},
    {32798, "更新\n更新本地目录"},
    {32799, "更新\n更新站点目录"},
    {57344, "PELTO-FTP"},
    {57345, "就绪"},
};

// Built at compile time over the array above, so lookups do not depend on the order in which
// static objects are initialised.
constexpr text::StringTable kTable{kFtpToolStrings};

}  // namespace

const text::StringTable& ftpToolStrings() {
    return kTable;
}

std::string_view ftpToolString(int id) {
    return kTable.get(id);
}

// For example, id 157 with the host "ftp1" gives "连接ftp1站点成功！！！".
std::string formatString(int id, std::initializer_list<text::FormatArg> args) {
    const std::string_view format = ftpToolString(id);
    // A mismatch between format and arguments yields no value. The raw text is then returned with
    // its placeholders visible, so the user still sees a message.
    if (auto text = text::formatPrintf(format, args)) return *text;
    return std::string(format);
}

}  // namespace ftptool
