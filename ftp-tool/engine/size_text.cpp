/*
 * Scales in double and rounds once to float; a format that yields no value shows as "0.000".
 */
#include "ftp-tool/engine/size_text.h"

#include "platform/text/printf_format.h"

namespace ftptool {

std::string sizeText(std::uint64_t bytes) {
    const auto thousands = static_cast<float>(static_cast<double>(bytes) * 0.001);
    return text::formatPrintf("%.3f", {thousands}).value_or("0.000");
}

}  // namespace ftptool
