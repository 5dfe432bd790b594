// CChannelFormatGrid: the connection manager's channel-format table (control 104 of dialog 130):
// a header row, a row-number column and three rows of sample rate, phase and data length.
//
// It is a CGridCtrl whose in-place editor offers editable drop-down lists in the rate column
// ("50", "100", "200", "500") and the phase column ("线性相位", "最小相位"); the data length
// column keeps the grid's edit box. The dialog fills and reads the cells (CConnectionDlg).
//
// GUI thread only. The dialog owns the grid as a member; its window is a child of the dialog.
#pragma once

#include "monitor/grid/grid_ctrl.h"

class CChannelFormatGrid : public CGridCtrl {
  public:
    static constexpr int kControlId = 104;
    static constexpr int kRateColumn = 1;
    static constexpr int kPhaseColumn = 2;
    static constexpr int kDataLengthColumn = 3;

    CChannelFormatGrid() = default;
    ~CChannelFormatGrid() override;

    void CreateInPlaceEdit(const QRect& rect, std::uint32_t style, int controlId, int row, int col,
                           const QString& text, const GridFirstKey& firstKey) override;
};
