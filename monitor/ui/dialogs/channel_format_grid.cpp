/*
 * Chooses the editor that opens inside a cell of the format table. Rate and phase cells get a
 * drop-down built from the shared rate list or phase strings, and other columns fall through to
 * the base grid.
 */
#include "monitor/ui/dialogs/channel_format_grid.h"

#include "monitor/core/config/monitor_strings.h"
#include "monitor/core/session/connection_manager_rules.h"
#include "monitor/grid/in_place_list.h"
#include "platform/ui/qt_text.h"

using ui::qs;

CChannelFormatGrid::~CChannelFormatGrid() = default;

void CChannelFormatGrid::CreateInPlaceEdit(const QRect& rect, std::uint32_t style, int controlId, int row,
                                           int col, const QString& text, const GridFirstKey& firstKey) {
    // Each branch returns after creating its list; without that the base class would open a second
    // editor on the same cell.
    if (col == kRateColumn) {
        QStringList rates;
        for (const std::int32_t rate : monitor::kFormatGridRates) rates << QString::number(rate);
        new CInPlaceList(this, rect, GridComboDropDown, controlId, row, col, rates, text, firstKey);
        return;
    }
    if (col == kPhaseColumn) {
        const QStringList phases = {qs(monitor::monitorString(monitor::kLinearPhaseString)),
                                    qs(monitor::monitorString(monitor::kMinimumPhaseString))};
        new CInPlaceList(this, rect, GridComboDropDown, controlId, row, col, phases, text, firstKey);
        return;
    }
    CGridCtrl::CreateInPlaceEdit(rect, style, controlId, row, col, text, firstKey);
}
