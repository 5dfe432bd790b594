// What the monitor must show for the simulated instrument's factory state
// (`sim::defaultInstrumentState()`): the message-window text of each reply, written out by hand
// from the string table, so that the tests compare the whole chain (state, reply layout, wire,
// renderer) with an independent statement of the result. Channel names are those of the reply
// tests' recording effects ("垂直", "东西", "北南"); times are shown in UTC.
#pragma once

#include <string>

namespace simtest {

inline std::string stationText() {
    return "\r\n台号: 12031 台站名: 北京白家疃台 台名缩写: BJT\r\n台网标志: BJ\r\n"
           "纬度: 39.9042度 经度: 116.4074度 高程: 43.500米\r\n起用日期: 2008-05-12\r\n"
           "软件版本: RZ 仿真仪器 2.1\r\n";
}

// Sensor 0..2: orientation code s, depth 2 + s metres, response file and serial number by s.
inline std::string accelerometerText(int s) {
    static const char* const kOrientation[] = {"Z/X/Y", "Z/Y/X", "X/Z/Y"};
    return std::string("\r\n加速度计参数:\r\n安装方式: ") + kOrientation[s] +
           " 埋深: " + std::to_string(2 + s) + "米 场地类型: 基岩\r\n仪器响应文件:sens_" + std::to_string(s) +
           ".cfg\r\n产品序号: SIM-000" + std::to_string(s + 1) + "\r\n";
}

inline std::string anglesText(int s) {
    return "加速度计安装方位角：" + std::to_string(1 + s) + ".50，垂直向角度：0.25\r\n";
}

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
    return "\r\n外部供电电压: 12.30伏\r\n网络供电电压: 11.80伏\r\n\r\n机箱温度：23.5摄氏度\r\n"
           "\r\n时间误差：12微秒 频率误差：0.35 PPB\r\n"
           "内存总空间: 4096.0(MB)，可用空间: 3072.0(MB)，占用: 25.0%\r\n";
}

inline std::string storageCardsText() {
    return "卡1总空间30387.0(MB)，空闲空间20480.0(MB)，占用32.6%\r\n为正在写入的存储器\r\n"
           "卡2总空间30387.0(MB)，空闲空间30273.4(MB)，占用0.4%\r\n"
           "\r\n最后一次读写存储器失败的时间是：2022:4:15 5:20:0\r\n";
}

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

}  // namespace simtest
