// The record an in-place editor hands the grid when it ends: where, the final text and the key
// that ended it (GridKey::None when the editor lost the focus some other way).
#pragma once

#include <QString>

#include "monitor/grid/grid_types.h"

struct GridEditNotify {
    int row = -1;
    int col = -1;
    QString text;
    GridKey lastKey = GridKey::None;
    bool shiftHeld = false;  // Shift+Tab goes back a cell
    int controlId = 0;
};
