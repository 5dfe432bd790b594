// What the monitor must show for the simulated instrument's factory state
// (`sim::defaultInstrumentState()`): the message-window text of each reply, written out by hand
// from the string table, so that the tests compare the whole chain (state, reply layout, wire,
// renderer) with an independent statement of the result. Channel names are those of the reply
// tests' recording effects ("垂直", "东西", "北南"); times are shown in UTC.
#pragma once

#include <string>

namespace simtest {

// The height has three decimals here but one in gpsText: 43.500 against 43.5.
inline std::string stationText() {
    return "\r\n台号: 12031 台站名: 北京白家疃台 台名缩写: BJT\r\n台网标志: BJ\r\n"
           "纬度: 39.9042度 经度: 116.4074度 高程: 43.500米\r\n起用日期: 2008-05-12\r\n"
           "软件版本: RZ 仿真仪器 2.1\r\n";
}

// Sensor 0..2: orientation code s, depth 2 + s metres, response file and serial number by s.
inline std::string accelerometerText(int s) {
    // Indexed by s without a check, so s must stay within 0..2; a fourth sensor needs a fourth
    // entry first.
    static const char* const kOrientation[] = {"Z/X/Y", "Z/Y/X", "X/Z/Y"};
    // The std::string around the first literal is needed because two char pointers cannot be
    // added. The file number counts from 0 and the serial number from 1: s = 1 gives Z/Y/X, 3
    // metres, sens_1.cfg and SIM-0002.
    return std::string("\r\n加速度计参数:\r\n安装方式: ") + kOrientation[s] +
           " 埋深: " + std::to_string(2 + s) + "米 场地类型: 基岩\r\n仪器响应文件:sens_" + std::to_string(s) +
           ".cfg\r\n产品序号: SIM-000" + std::to_string(s + 1) + "\r\n";
}

// The fraction is a literal because std::to_string on a double would print six decimals; s = 2
// gives 3.50.
inline std::string anglesText(int s) {
    return "加速度计安装方位角：" + std::to_string(1 + s) + ".50，垂直向角度：0.25\r\n";
}

// The empty line and single space at the end belong to the expected text. Read as rad/s, the poles
// agree with the period and damping lines: their magnitude is 4.443 * sqrt(2) = 6.283, or 1 Hz,
// and 4.443 / 6.283 = 0.707.
inline std::string responseText() {
    return "\r\n仪器响应：\r\n垂直向阻尼：0.7 东西向阻尼：0.7 北南向阻尼：0.7\r\n"
           "垂直向自振周期：1.0 东西向自振周期：1.0 北南向自振周期(Hz)：1.0\r\n"
           "垂直向灵敏度：1250.0 东西向灵敏度：1250.5 北南向灵敏度：1249.5\r\n"
           "归一化值：1.000000e+00\r\n极点数：2\r\n极点：\r\n"
           "-4.443000e+00 4.443000e+00\r\n-4.443000e+00 -4.443000e+00\r\n"
           "零点数：2\r\n零点：\r\n0.000000e+00 0.000000e+00\r\n0.000000e+00 0.000000e+00\r\n\r\n ";
}

// The one rate reply with text per sensor: the system rate.
inline std::string systemRateText() {
    return "\r\n系统采样率100sps 最小相位\r\n";
}

// The minus sign comes from the number, not the literal: s = 2 gives 14, -10 and the fixed 3.
inline std::string zeroCorrectionText(int s) {
    return "\r\n设置的零点修正值为：\r\n垂直(count)：" + std::to_string(12 + s) + "\r\n东西(count)：" +
           std::to_string(-8 - s) + "\r\n北南(count)：3\r\n";
}

inline std::string statusIntervalText() {
    return "\r\n系统每60秒自动传输设备状态\r\n";
}

inline std::string timeSyncText() {
    return "完成GPS对钟\r\n";
}

// The combined status report with the clock error shown (time-sync state 3).
inline std::string statusReportText() {
    // The share in use follows from the two sizes: (4096 - 3072) / 4096 = 25.0%.
    return "\r\n外部供电电压: 12.30伏\r\n网络供电电压: 11.80伏\r\n\r\n机箱温度：23.5摄氏度\r\n"
           "\r\n时间误差：12微秒 频率误差：0.35 PPB\r\n"
           "内存总空间: 4096.0(MB)，可用空间: 3072.0(MB)，占用: 25.0%\r\n";
}

// Change sizes and percentages together: card 1 uses (30387 - 20480) / 30387 = 32.6%, card 2 uses
// 113.6 / 30387 = 0.4%. The failure time has no zero padding, unlike the GPS time.
inline std::string storageCardsText() {
    return "卡1总空间30387.0(MB)，空闲空间20480.0(MB)，占用32.6%\r\n为正在写入的存储器\r\n"
           "卡2总空间30387.0(MB)，空闲空间30273.4(MB)，占用0.4%\r\n"
           "\r\n最后一次读写存储器失败的时间是：2022:4:15 5:20:0\r\n";
}

// This is Unix time 1700000000 in UTC; the GMT+8 of timeZoneText does not shift it.
inline std::string gpsText() {
    return "\r\nGPS信息：\r\nGPS对钟时间：2023-11-14 22:13:20\r\n纬度: 39.9042 经度: 116.4074 高程: "
           "43.5米\r\n";
}

inline std::string storageWriteText() {
    return "\r\n允许写存储器\r\n";
}

inline std::string storageMaintenanceText() {
    return "\r\n\r\n按占用空间维护存储器，占用空间超过95%时删除连续波形和事件波形，\r\n直到占用空间小于20%"
           "\r\n";
}

inline std::string timeZoneText() {
    return "\r\n当前系统时区为：（GMT+8）\r\n";
}

inline std::string timeServiceText() {
    return "GPS对钟间隔：60分钟\r\n授时方式: GPS\r\n";
}

inline std::string pulseCalibrationText() {
    return "\r\n脉冲标定参数：\r\n允许定时启动\r\n第一次启动时间：2024-01-01 02:30:00\r\n定时方式：每日 "
           "2:30\r\n"
           "脉冲幅度：1000(cnt)\r\n脉冲宽度：1秒\r\n";
}

// The first start is zero-padded, the repeat time is not (03:00:00 against 3:0), and 2024-01-01 is
// indeed a Monday. In the table the cycle count is right-aligned to 6 characters and the factor to
// 8, with tabs between; the number of rows must match the stated 5.
inline std::string sineCalibrationText() {
    return "\r\n正弦标定参数：\r\n不允许定时启动\r\n第一次启动时间：2024-01-01 03:00:00\r\n定时方式：每星期 "
           "星期一 "
           "3:0\r\n频点数：5\r\n周期数\t频率/周期\t衰减因子\r\n"
           "    10\t0.50\t       1\r\n    10\t1.00\t       1\r\n    20\t2.00\t       2\r\n"
           "    20\t5.00\t       5\r\n    50\t10.00\t      10\r\n";
}

inline std::string strongCalibrationText() {
    return "\r\n强震标定参数：\r\n不允许定时启动\r\n第一次启动时间：2024-01-01 01:00:00\r\n定时方式：每年 "
           "1-1 1:0\r\n";
}

inline std::string calibrationWaitText() {
    return "标定等待时间：60秒\r\n";
}

inline std::string mechanicalZeroText() {
    return "\r\n加速度计的机械零位为：CH1=1.500毫伏 CH2=-0.500毫伏 CH3=0.100毫伏\r\n";
}

// The two automatic triggers of every sensor.
inline std::string triggersText() {
    // Spacing is part of the text: the window line of trigger 1 ends in a space before its line
    // break, and trigger 2 has none between its two thresholds.
    return "\r\n自动触发参数："
           "\r\n触发器1：\r\nSTA/LTA\r\n带通滤波，0.1~20Hz\r\n长窗长度：60.0秒 短窗长度：0.5秒  "
           "验证窗长度：2.0秒 "
           "\r\n触发阈值：3.00 验证阈值：2.50\r\n结束窗长度：10.0秒 结束阈值：1.50\r\n"
           "垂直投票数: 1 东西投票数: 1 北南投票数: 1 触发票数: 2\r\n最大触发长度：300秒\r\n"
           "\r\n触发器2：\r\n电平触发\r\n带通滤波，0.1~10Hz\r\n触发阈值：10(gal)结束阈值：6(gal) "
           "结束窗长度：5.0(秒)\r\n垂直投票数: 1 东西投票数: 1 北南投票数: 0 触发票数: "
           "1\r\n最大触发长度：120秒\r\n";
}

inline std::string timedTriggersText() {
    return "触发器1 触发时间：2024-1-1 10:0:0 记录长度：60秒\r\n触发器3 不允许触发\r\n";
}

inline std::string eventDecisionText() {
    return "全部地震计进行综合判定 触发地震计数: 2 触发时间窗（秒）: 10 结束地震计数: 1\r\n";
}

inline std::string intensityMethodText() {
    return "\r\n使用烈度规范计算，PGA/PGV峰值为水平向合成峰值\r\n";
}

inline std::string eventRecordText() {
    return "事件记录参数：事件前记录20秒，事件后记录30秒\r\n";
}

inline std::string eventCountText() {
    return "\r\n共12条地震事件记录\r\n";
}

inline std::string realtimeServiceText() {
    return "\r\n实时网络数据服务器 控制端口: 5000 起始数据端口: 8000 最大连接数: 4 网络超时控制: 30秒\r\n";
}

inline std::string fastServiceText() {
    return "\r\n快速网络数据服务器 控制端口: 5001 起始数据端口: 8100 最大连接数: 2 网络超时控制: 30秒\r\n";
}

inline std::string receiveServersText() {
    // Shared by servers 3 and 4. It starts with a space because their headings end at the colon,
    // and the empty address leaves two spaces before the port label.
    const std::string unset =
        " 关闭发送服务 传送实时数据流  服务器地址:  端口: 0 普通用户 不发送广播帧 不发送运行状态信息 "
        "超时控制: 30秒\r\n";
    // Only server 2, which sends event data, states the seconds before and after the event.
    return "接收服务器1: 启动发送服务 传送实时数据流  服务器地址: 192.0.2.10 端口: 6000 管理员用户 "
           "发送广播帧 "
           "发送运行状态帧 超时控制: 30秒\r\n"
           "接收服务器2: 启动发送服务 传送事件数据  服务器地址: 192.0.2.11 端口: 6001 普通用户 "
           "传送事件前20秒数据 "
           "传送事件后40秒数据 不发送广播帧 不发送运行状态信息 超时控制: 60秒\r\n"
           "接收服务器3:" +
           unset + "接收服务器4:" + unset;
}

inline std::string baudRateText() {
    return "\r\n与数据采集器通信的波特率为115200\r\n";
}

inline std::string serialSendModeText() {
    return "应答方式 等待请求后发送 发送广播帧 发送运行状态帧\r\n";
}

// The verification code "merix-sim" shows as nine asterisks.
inline std::string merixServersText() {
    std::string text =
        "MERIX服务器1: 启动发送服务 传送实时数据流  服务器地址: 192.0.2.20 端口: 7000 普通用户 密码: "
        "********* "
        "超时控制: 30秒 位置标志: 00 通道标识: HNZ/HNE/HNN 1秒/帧 断点继传最大长度10分\r\n";
    for (int k = 2; k <= 4; ++k) {
        // Servers 2 to 4 differ only in their number. The two slashes are what remains of the
        // HNZ/HNE/HNN form when all three channel names are empty.
        text +=
            "MERIX服务器" + std::to_string(k) +
            ": 关闭发送服务 传送实时数据流  服务器地址:  端口: 0 普通用户 密码:  超时控制: 30秒 位置标志: 00 "
            "通道标识: // 0.5秒/帧 断点继传最大长度5分\r\n";
    }
    return text;
}

inline std::string networkAddressText() {
    return "\r\n网络地址：192.0.2.50\r\n子网掩码：255.255.255.0\r\n网关：192.0.2.1\r\n";
}

// The heading keeps a space before its line break, which the headings of the two alarm lists lack.
inline std::string ntpServersText() {
    return "网络时间服务器: \r\n  ntp1.example.net\r\n  ntp2.example.net\r\n\r\n";
}

inline std::string statusAlarmsText() {
    return "仪器状态报警:\r\n  13800000001\r\n  13800000002\r\n\r\n";
}

inline std::string quakeAlarmsText() {
    return "地震信息报警:\r\n  13900000003\r\n\r\n";
}

}  // namespace simtest
