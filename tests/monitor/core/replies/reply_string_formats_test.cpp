// Every string-table format the reply renderers fill, checked against the arguments the
// renderers give it (the formatter itself is tested in tests/platform/text).
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>

#include "monitor/core/config/monitor_strings.h"
#include "platform/text/printf_format.h"

namespace {

using text::formatSignature;

// Every string the renderers use as a format, with the argument kinds they pass (i integer,
// f floating, s text). The renderers themselves fail their tests when a call does not fit.
TEST(ReplyStringFormats, RendererFormatsTakeTheArgumentsTheRenderersGive) {
    const std::string f27(27, 'f');
    const std::pair<int, std::string> formats[] = {
        {160, "isssfffss"},
        {167, "i"},
        {168, "siiiiiissii"},
        {169, "siiiiiiss"},
        {171, "siiiiiissi"},
        {180, "sss"},
        {205, "iss" + std::string(7, 'f') + "sisisiii"},
        {224, "issiifsisisiii"},
        {234, "fff"},
        {289, "i"},
        {290, "i"},
        {303, "ississsi"},
        {304, "issisiissi"},
        {335, "iss" + std::string(7, 'f') + "iifsisisiii"},
        {338, "siii"},
        {403, "ississsi"},
        {415, "iiii"},
        {416, "iiii"},
        {419, "i"},
        {435, "siiiiiissii"},
        {437, "siiiiiissi"},
        {470, "issfffiifisisisiii"},
        {473, "iiiiiiii"},
        {474, "i"},
        {475, "ii"},
        {476, "i"},
        {506, "s"},
        {507, "ississiissssi"},
        {508, "ississiiiissss"},
        {509, "ississiissss"},
        {161, "sisss"},
        {174, "f"},
        {175, "if"},
        {276, "i"},
        {350, "i"},
        {353, "i"},
        {359, "i"},
        {369, "iiiiif"},
        {370, "iiiiifiiiiif"},
        {371, "ii"},
        {373, "iiiiiif"},
        {374, "i"},
        {382, "iiiiii"},
        {385, "iiiiiif"},
        {386, "fff"},
        {400, "ffffffffffisis"},
        {404, "sisisi"},
        {421, "ifff"},
        {423, "iiiiiifff"},
        {426, "i"},
        {444, "iiis"},
        {445, "iiis"},
        {446, "iiis"},
        {447, "iiis"},
        {459, "iiis"},
        {450, "i"},
        {451, "i"},
        {455, "iiiiif" + std::string(9, 'f')},
        {456, "siiiiifff"},
        {461, "s"},
        {466, "is"},
        {467, "ff"},
        {481, "f"},
        {485, "sffffff"},
        {486, "siiiiiiffffff"},
        {487, "siiiiiiffffff"},
        {496, "iiiiiffsf" + f27},
        {497, "siiiiiif"},
        {505, "siiiiif" + std::string(6, 'f')},
        {510, "ff"},
        {515, "siiiiii" + std::string(10, 'f')},
        {516, "siiiiifs"},
    };
    for (const auto& [id, kinds] : formats) {
        EXPECT_EQ(formatSignature(monitor::monitorString(id)), kinds) << "string " << id;
    }
    // Texts the renderers append or show as they stand (some are not valid formats at all).
    for (const int id : {109, 118, 183, 184, 185, 186, 235, 243, 244, 327, 328, 329, 330, 331, 332, 349, 357,
                         358, 361, 362, 363, 402, 422, 424, 425, 452, 453, 478, 479, 480, 483, 484, 488, 489,
                         490, 491, 492, 493, 494, 495, 519, 520, 523, 524, 525,
                         // calibration, trigger and communication replies
                         179, 181, 182, 203, 204, 271, 272, 273, 274, 305, 306, 307, 308, 317, 318, 319, 320,
                         323, 324, 325, 326, 334, 336, 337, 339, 340, 341, 342, 354, 355, 356, 391, 392, 393,
                         394, 395, 396, 397, 407, 408, 409, 417, 418, 420, 463, 464, 465, 468, 477, 498, 502,
                         503, 504, 511, 512, 513, 514, 518, 521, 522, 526}) {
        EXPECT_FALSE(monitor::monitorString(id).empty()) << "string " << id;
    }
    EXPECT_EQ(formatSignature(monitor::monitorString(358)), std::nullopt);
    EXPECT_EQ(formatSignature(monitor::monitorString(361)), std::nullopt);
}

}  // namespace
