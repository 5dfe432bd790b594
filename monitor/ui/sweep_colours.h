// The colours of the waveform view and the view's font, in one place.
#pragma once

#include <QColor>
#include <QFont>

struct SweepColours {
    QColor grid{255, 255, 255};        // time ticks and band lines
    QColor trace{255, 0, 0};           // waveforms
    QColor background{206, 233, 242};  // the plot
    QColor window{255, 255, 255};      // outside the plot (button column, time axis)
    QColor text{0, 0, 0};
};

// The one scheme every drawing of the view (screen and printer) uses.
const SweepColours& sweepColours();

// The monitor's drawing font: 13 pixels high, face string 460 "宋体", with the installed CJK
// fonts as substitutes where that face is missing.
QFont monitorFont();
