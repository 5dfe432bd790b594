// The query commands of the monitor's query menu and the frames they send.
//
// A query command asks the instrument for parameters: it sends one or more query frames
// (0xB0xx) and returns at once; the answers come back later as 0xC0xx replies. The document
// (`CPlenvarDoc::OnQueryCommand`) runs them; this file holds their ids, texts and the frame
// builders, which the instrument simulator and the tests use as well.
//
// Frame forms (L is the length field):
//   plain          L 2  no payload
//   u16 argument   L 4  u16 argument
//   i32 argument   L 6  i32 sensor number (or 0)
//   rate query     L 8  u16 sensor; u8 filter phase (1 linear, 2 minimum); u8 rate code; u16 0
//
// Pure functions and constant data: any thread.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace monitor {

// Command ids (menu 128) of the query commands.
inline constexpr int kCmdQueryTimeService = 32784;
inline constexpr int kCmdQueryStation = 32790;
inline constexpr int kCmdQueryAcquisition = 32793;
inline constexpr int kCmdQueryCalibration = 32794;
inline constexpr int kCmdQueryAccelerometer = 32795;
inline constexpr int kCmdQueryMechanicalZero = 32822;
inline constexpr int kCmdQueryNetworkAddress = 32840;
inline constexpr int kCmdQueryEnvironment = 32847;
inline constexpr int kCmdQueryDataServices = 32869;
inline constexpr int kCmdQueryStorage = 32880;
inline constexpr int kCmdQueryTimeZone = 32882;
inline constexpr int kCmdQueryDataManagement = 32888;
inline constexpr int kCmdQueryResponse = 32895;
inline constexpr int kCmdQueryTriggers = 32900;
inline constexpr int kCmdQueryControlSignals = 32904;
inline constexpr int kCmdQueryNtpServers = 32906;
inline constexpr int kCmdQueryAlarmNumbers = 32907;
inline constexpr int kCmdQueryIntensityMethod = 32916;

struct QueryCommandInfo {
    int id = 0;
    std::string_view text;  // menu text, or the command's prompt string where it has no item
};

// Every query command, by id.
inline constexpr QueryCommandInfo kQueryCommands[] = {
    {kCmdQueryTimeService, "授时信息(&G)"},
    {kCmdQueryStation, "台站参数(&S)"},
    {kCmdQueryAcquisition, "采集参数(&A)"},
    {kCmdQueryCalibration, "查询脉冲标定、正弦标定、随机码标定、强震标定参数"},
    {kCmdQueryAccelerometer, "查询加速度计配置信息"},
    {kCmdQueryMechanicalZero, "查询加速度计零点"},
    {kCmdQueryNetworkAddress, "网络地址(&N)"},
    {kCmdQueryEnvironment, "环境参数(&E)"},
    {kCmdQueryDataServices, "数据服务(&V)"},
    {kCmdQueryStorage, "存储器状态(&O)"},
    {kCmdQueryTimeZone, "系统时区(&Z)"},
    {kCmdQueryDataManagement, "数据管理(&D)"},
    {kCmdQueryResponse, "查询仪器响应参数"},
    {kCmdQueryTriggers, "触发参数(&T)"},
    {kCmdQueryControlSignals, "查询加速度计控制信号"},
    {kCmdQueryNtpServers, "网络授时服务器(&P)"},
    {kCmdQueryAlarmNumbers, "设置触发事件文件参数"},
    {kCmdQueryIntensityMethod, "烈度计算方法(&I)"},
};

bool isQueryCommand(int commandId);

// Rate codes the acquisition query asks about, per sensor and filter phase: 50, 100, 200 and
// 500 samples per second.
inline constexpr std::uint8_t kQueriedRateCodes[] = {4, 5, 7, 8};
inline constexpr std::uint8_t kPhaseLinear = 1;
inline constexpr std::uint8_t kPhaseMinimum = 2;

// The status-interval query of the query-all sequence, which has no command of its own.
inline constexpr std::uint16_t kStatusIntervalQuery = 0xB060;
inline constexpr std::uint16_t kGpsPositionQuery = 0xB068;

// Whole frames (sync to CRC).
std::vector<std::uint8_t> buildPlainQuery(std::uint16_t code);
std::vector<std::uint8_t> buildU16Query(std::uint16_t code, std::uint16_t argument);
std::vector<std::uint8_t> buildI32Query(std::uint16_t code, std::int32_t argument);
std::vector<std::uint8_t> buildRateQuery(std::uint16_t sensor, std::uint8_t phase, std::uint8_t rateCode);

}  // namespace monitor
