// The numbered tables that parameter dialogs place over a placeholder (alarm numbers, poles and
// zeros): a CGridCtrl with one header row and a row-number column, filled and read as text.
// GUI thread only.
#pragma once

#include <string>
#include <vector>

#include "monitor/grid/grid_ctrl.h"

namespace dialog_grid {

// Cell formats of these tables: header cells, row numbers, values.
inline constexpr std::uint32_t kHeaderFormat = GridFormatCenter | GridFormatWordBreak;  // 0x11
inline constexpr std::uint32_t kNumberFormat =
    GridFormatRight | GridFormatVCenter | GridFormatSingleLine | GridFormatEndEllipsis;  // 0x8026
inline constexpr std::uint32_t kValueFormat =
    GridFormatCenter | GridFormatVCenter | GridFormatSingleLine | GridFormatEndEllipsis;  // 0x8025

// Clears `grid` and sizes it to `rows` × headers.size() with one fixed row and column; the header
// texts go into row 0 and the row numbers 1..`numberedRows` into column 0. False when the grid
// cannot be sized.
bool resetNumberedTable(CGridCtrl& grid, int rows, const std::vector<std::string>& headers, int numberedRows);
void putCell(CGridCtrl& grid, int row, int col, const std::string& utf8, std::uint32_t format = kValueFormat);
// Fits the row-number column to its texts and shares the rest of the grid's width (less a vertical
// scroll bar) among the value columns, each at least as wide as its widest text, so that every
// value shows whole.
void spreadValueColumns(CGridCtrl& grid);
// The cell's text as UTF-8.
std::string cellText(const CGridCtrl& grid, int row, int col);
// Ends an open in-place editor, keeping its text in the cell, as a click elsewhere would.
void endEditing(CGridCtrl& grid);

}  // namespace dialog_grid
