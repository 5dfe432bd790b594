/*
 * Defines the whole menu as constant tables: one array of items per popup, and kMenu128, which
 * lists the popups from left to right and refers to those arrays by span. The query popup is the
 * exception, being generated from kQueryCommands at compile time. Callers either walk the tables
 * through menu128() or ask menu128HasCommand() about a single id.
 */
#include "monitor/ui/monitor_menu.h"

#include <array>
#include <iterator>

#include "monitor/core/session/query_commands.h"

namespace monitor {
namespace {

constexpr MenuItemEntry kFile[] = {
    {kCmdFilePrint, "打印(&P)...\tCtrl+P"},
    {kCmdFilePrintPreview, "打印预览(&V)"},
    {kCmdFilePrintSetup, "打印设置(&R)..."},
    {0, ""},
    {kCmdAppExit, "退出(&X)"},
};

// 32779 and 32781 are also in CMainToolBar::kButtons; the id must be the same in both places for
// the item and the button to share an action.
constexpr MenuItemEntry kConnect[] = {
    {32779, "连接管理(&M)"},
    {32781, "开始连接(&C)"},
    {0, ""},
    {kCmdStartFtp, "启动F&TP"},
};

constexpr MenuItemEntry kRun[] = {
    {kCmdWaveformDisplay, "波形显示(&M)"},
    {kCmdSaveWaveform, "保存波形(&S)\tCtrl+S"},
    {32780, "保存模式(&F)"},
};

constexpr MenuItemEntry kView[] = {
    {kCmdDisplayParams, "显示参数(&V)"},
    {kCmdAmplitudeLabels, "幅度显示(&L)"},
    {kCmdOpenMessageWindow, "打开消息窗口(&W)"},
    {32832, "显示状态信息(&I)"},
    {0, ""},
    {kCmdViewToolbar, "工具栏(&T)"},
    {kCmdViewStatusBar, "状态栏(&S)"},
};

// The query menu holds every query command of the document, with its own texts.
constexpr auto kQuery = [] {
    // The array takes its length from kQueryCommands, so a command added there appears in the menu
    // without a change here.
    std::array<MenuItemEntry, std::size(kQueryCommands)> items{};
    for (std::size_t i = 0; i < items.size(); ++i) items[i] = {kQueryCommands[i].id, kQueryCommands[i].text};
    return items;
}();

// Array order is display order, independent of the ids. An item can be moved freely, but its id
// must stay the one its handler is bound to.
constexpr MenuItemEntry kSettings[] = {
    {32791, "台站参数(&S)"},
    {32870, "加速度计参数"},
    {32894, "设置仪器响应参数"},
    {32799, "系统采样率(&S)"},
    {32901, "启动,关闭采样率"},
    {32801, "设置量程"},
    {32837, "零点修正值(&D)"},
    {32797, "设置地震计控制信号"},
    {0, ""},
    {32898, "实时网络数据服务(&D)"},
    {32899, "快速网络数据服务(&Q)"},
    {32868, "主动传送(&V)"},
    {32917, "MERIX通信参数(&J)"},
    {32783, "波特率(&C)"},
    {32873, "发送方式(&M)"},
    {32796, "网络地址(&N)"},
    {0, ""},
    {32809, "自动触发(&A)"},
    {32871, "地震事件判定方法"},
    {32913, "设置定时触发参数"},
    {32915, "烈度计算方法(&M)"},
    {32910, "事件记录(&E)"},
    {0, ""},
    {32831, "状态监控(&S)"},
    {32887, "数据管理(&D)"},
    {32875, "系统时间(&T)"},
    {32876, "系统时区(&Z)"},
    {32908, "网络授时服务器(&N)"},
    {32909, "设置短信报警参数"},
};

// The separators divide setting the calibration parameters, starting and stopping a calibration,
// and the zero, pendulum and test commands.
constexpr MenuItemEntry kCalibration[] = {
    {32802, "设置脉冲标定参数"},
    {32803, "设置正弦标定参数"},
    {32804, "设置随机码标定参数"},
    {32814, "设置强震标定参数"},
    {32897, "设置启动标定前标定信号等待时间"},
    {0, ""},
    {32806, "启动脉冲标定"},
    {32807, "启动正弦标定"},
    {32808, "启动伪随机码标定"},
    {32815, "启动强震标定参数"},
    {32893, "停止标定"},
    {0, ""},
    {32903, "启动调整加速度计零位值"},
    {32902, "停止调整加速度计零位值"},
    {32836, "调整强震仪零点"},
    {32834, "地震计开摆"},
    {32835, "地震计锁摆"},
    {32918, "发送功能测试命令"},
};

constexpr MenuItemEntry kSystem[] = {
    {32830, "出厂设置(&D)"},
    {32824, "重启系统(&R)"},
};

constexpr MenuItemEntry kHelp[] = {
    {kCmdAppAbout, "关于 (&A)..."},
};

constexpr MenuPopupEntry kMenu128[] = {
    {"文件(&F)", kFile},        {"连接(&C)", kConnect}, {"运行(&R)", kRun},
    {"显示(&V)", kView},        {"查询(&Q)", kQuery},   {"设置(&S)", kSettings},
    {"标定(&B)", kCalibration}, {"系统(&Y)", kSystem},  {"帮助(&H)", kHelp},
};

}  // namespace

// The tables have static storage, so the span and the texts in it stay valid for the life of the
// program.
std::span<const MenuPopupEntry> menu128() {
    return kMenu128;
}

bool menu128HasCommand(int id) {
    // Separators carry id 0 and would otherwise match. An id such as 32771 passes the five file
    // and four connect entries and is found as the first run entry.
    if (id == 0) return false;
    for (const MenuPopupEntry& popup : kMenu128) {
        for (const MenuItemEntry& item : popup.items) {
            if (item.id == id) return true;
        }
    }
    return false;
}

}  // namespace monitor
