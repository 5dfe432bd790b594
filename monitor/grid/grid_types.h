// Plain value types of the grid: cell ids and ranges, the item record through which callers read
// and write one cell, state, mask and text-format bits, notification codes, mouse modes and keys.
// No Qt here: the model and its tests build without a display.
#pragma once

#include <cstdint>
#include <string>

// A cell by row and column, both from 0. (-1, -1) means "no cell".
struct GridCellId {
    int row = -1;
    int col = -1;

    constexpr GridCellId() = default;
    constexpr GridCellId(int r, int c) : row(r), col(c) {}
    constexpr bool operator==(const GridCellId&) const = default;
};

// An inclusive block of cells. Whether it is valid depends on the grid's counts
// (GridModel::isValidRange); the default value is not valid in any grid.
struct GridCellRange {
    int minRow = -1;
    int minCol = -1;
    int maxRow = -1;
    int maxCol = -1;

    constexpr GridCellRange() = default;
    constexpr GridCellRange(int r0, int c0, int r1, int c1)
        : minRow(r0), minCol(c0), maxRow(r1), maxCol(c1) {}
    constexpr bool operator==(const GridCellRange&) const = default;
    constexpr bool contains(int row, int col) const {
        return row >= minRow && row <= maxRow && col >= minCol && col <= maxCol;
    }
};

// Colours are 0x00RRGGBB. GridDefaultColour in a cell means "use the grid's colour".
using GridColour = std::uint32_t;
inline constexpr GridColour GridDefaultColour = 0xFF000000u;

// Cell state bits. Other bits are kept but mean nothing to the grid.
inline constexpr std::uint32_t GridStateFocused = 0x01;
inline constexpr std::uint32_t GridStateSelected = 0x02;
inline constexpr std::uint32_t GridStateDropHighlight = 0x04;
inline constexpr std::uint32_t GridStateReadOnly = 0x08;
inline constexpr std::uint32_t GridStateModified = 0x20;

// Which fields of a GridItem are meant.
inline constexpr std::uint32_t GridMaskText = 0x01;
inline constexpr std::uint32_t GridMaskImage = 0x02;
inline constexpr std::uint32_t GridMaskData = 0x04;
inline constexpr std::uint32_t GridMaskState = 0x08;
inline constexpr std::uint32_t GridMaskBackColour = 0x10;
inline constexpr std::uint32_t GridMaskForeColour = 0x20;
inline constexpr std::uint32_t GridMaskFormat = 0x40;
inline constexpr std::uint32_t GridMaskFont = 0x80;

// Text format flags of a cell (the values the dialogs store: header row 0x11, row-number column
// 0x8026, data cells 0x8025). Vertical placement applies to single-line text only.
inline constexpr std::uint32_t GridFormatLeft = 0x0000;
inline constexpr std::uint32_t GridFormatCenter = 0x0001;
inline constexpr std::uint32_t GridFormatRight = 0x0002;
inline constexpr std::uint32_t GridFormatVCenter = 0x0004;
inline constexpr std::uint32_t GridFormatBottom = 0x0008;
inline constexpr std::uint32_t GridFormatWordBreak = 0x0010;
inline constexpr std::uint32_t GridFormatSingleLine = 0x0020;
inline constexpr std::uint32_t GridFormatExpandTabs = 0x0040;
inline constexpr std::uint32_t GridFormatNoClip = 0x0100;
inline constexpr std::uint32_t GridFormatNoPrefix = 0x0800;  // without it '&' marks a mnemonic
inline constexpr std::uint32_t GridFormatEndEllipsis = 0x8000;

// A cell's font, independent of any toolkit. Exactly one of pointSize and pixelSize is set
// (the other is -1). Weight on the 100..900 scale: 400 normal, 600 semi-bold, 700 bold.
struct GridFont {
    std::string family;
    double pointSize = -1;
    int pixelSize = -1;
    int weight = 400;
    bool italic = false;
    bool underline = false;
    bool strikeOut = false;

    bool operator==(const GridFont&) const = default;
};

// The record through which callers read and write one cell; `mask` says which fields are meant.
// Text is UTF-8.
struct GridItem {
    int row = 0;
    int col = 0;
    std::uint32_t mask = 0;
    std::uint32_t state = 0;
    std::uint32_t format = 0;
    std::string text;
    int image = -1;
    GridColour backColour = GridDefaultColour;
    GridColour foreColour = GridDefaultColour;
    std::uint32_t data = 0;
    GridFont font;
};

// Notifications the grid sends its parent about a cell (the list-view codes of the original
// platform, kept as values).
enum class GridNotifyCode : int {
    ItemChanging = -100,    // the focus cell is about to move (cell: the old focus)
    ItemChanged = -101,     // the focus cell has moved (cell: the new focus)
    BeginLabelEdit = -105,  // the user is about to change a cell's text
    EndLabelEdit = -106,    // that change is done
    BeginDrag = -109,       // a drag of the selection begins (cell: top-left of the selection)
};

// What the mouse is doing.
enum class GridMouseMode : int {
    None = 0,
    SelectAll = 1,  // a click in the fixed corner
    SelectColumns = 2,
    SelectRows = 3,
    SelectCells = 4,
    OverRowDivider = 6,  // pointer over a row divider in the fixed columns
    SizingRow = 7,
    OverColDivider = 8,  // pointer over a column divider in the fixed rows
    SizingCol = 9,
    PrepareEdit = 10,  // button went down on the focus cell: edit on button-up
    PrepareDrag = 11,  // button went down on a selected cell with drag and drop on
    Dragging = 12,     // a drag of the selection is running
};

// Keys the grid and its editors react to. The values are the original virtual-key codes, which
// the edit-end record carries as its "last key".
enum class GridKey : std::uint32_t {
    None = 0,
    LeftButton = 1,  // marks an editor opened by the mouse
    Backspace = 8,
    Tab = 9,
    Enter = 13,
    Escape = 27,
    PageUp = 33,
    PageDown = 34,
    End = 35,
    Home = 36,
    Left = 37,
    Up = 38,
    Right = 39,
    Down = 40,
    Delete = 46,
};

// True for Page Up, Page Down, End, Home and the four arrows.
constexpr bool isNavigationKey(GridKey k) {
    const auto v = static_cast<std::uint32_t>(k);
    return v >= 33 && v <= 40;
}

// What opened an editor. Either a key (mouse, Enter, Backspace, Tab, a navigation key) with empty
// text, or key None with the typed text (UTF-8), which the editor types in. Keeping the typed text
// apart from the key codes means no character is mistaken for a navigation key.
struct GridFirstKey {
    GridKey key = GridKey::None;
    std::string text;

    static GridFirstKey fromKey(GridKey k) { return GridFirstKey{k, {}}; }
    static GridFirstKey typed(std::string t) { return GridFirstKey{GridKey::None, std::move(t)}; }
    bool isTyped() const { return key == GridKey::None && !text.empty(); }
    bool operator==(const GridFirstKey&) const = default;
};
