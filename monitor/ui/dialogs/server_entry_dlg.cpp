/*
 * Edits several server records through one set of fields, fields_, with selected_ naming the
 * record they belong to. Loading goes from record to fields to controls, and saving goes the other
 * way, with the record steps supplied by the derived class. A selection change saves under the old
 * index before loading the new one.
 */
#include "monitor/ui/dialogs/server_entry_dlg.h"

#include "monitor/core/config/monitor_strings.h"
#include "platform/text/printf_format.h"

CServerEntryDlg::CServerEntryDlg(const ui::DialogTemplate& tmpl, const monitor::ServerRecordsGiven& given,
                                 QWidget* parent)
    : monitor::ParamDialog(tmpl, given.cache, parent), sensorCount_(given.sensorCount) {
    onNotify(kServerListId, ui::Notify::SelChange, [this] { onServerSelected(); });
    const auto radio = [this](int type) {
        fields_.dataType = type;
        UpdateDataTypeControls();
    };
    // The local lambda is captured by copy because these handlers outlive the constructor.
    onCommand(kContinuousId, [radio] { radio(monitor::kDataTypeContinuous); });
    onCommand(kEventsId, [radio] { radio(monitor::kDataTypeEvents); });
    onCommand(kThirdTypeId, [radio] { radio(monitor::kDataTypeIntensity); });
}

bool CServerEntryDlg::onInitDialog() {
    // Captions count from 1 while records count from 0: the line made with k = 1 stands for record
    // 0.
    for (int k = 1; k <= monitor::kServerEntryCount; ++k) {
        addString(kServerListId,
                  text::formatPrintf(monitor::monitorString(kServerListString), {k}).value_or(std::string()));
    }
    selected_ = 0;
    // This reaches the derived class's loadRecord, which a call from the base constructor could
    // not do.
    LoadServerEntry();
    return true;
}

void CServerEntryDlg::LoadServerEntry() {
    loadRecord(selected_);
    updateData(false);
    UpdateDataTypeControls();
}

void CServerEntryDlg::SaveServerEntry() {
    // A failed exchange leaves the record as it was.
    if (!updateData(true)) return;
    saveRecord(selected_);
}

void CServerEntryDlg::UpdateDataTypeControls() {
    checkDlgButton(kContinuousId,
                   fields_.dataType == monitor::kDataTypeContinuous ? ui::kChecked : ui::kUnchecked);
    checkDlgButton(kEventsId, fields_.dataType == monitor::kDataTypeEvents ? ui::kChecked : ui::kUnchecked);
    checkDlgButton(kThirdTypeId,
                   fields_.dataType == monitor::kDataTypeIntensity ? ui::kChecked : ui::kUnchecked);
    const bool events = fields_.dataType == monitor::kDataTypeEvents;
    enableItem(kBeforeId, events);
    enableItem(kAfterId, events);
}

bool CServerEntryDlg::checkValues() {
    // The result is ignored on purpose of the flow: an empty address leaves the record unchanged
    // and OK still goes through.
    saveRecord(selected_);
    return true;
}

void CServerEntryDlg::exchangeSeconds(ui::DataExchange& dx, int id, std::uint32_t& value) {
    dx.text(id, value);
    dx.uintRange(value, 0, monitor::kMaxU16);
}

void CServerEntryDlg::exchangePort(ui::DataExchange& dx) {
    dx.text(kPortId, fields_.port);
    dx.uintRange(fields_.port, 0, monitor::kMaxServerPort);
}

void CServerEntryDlg::onServerSelected() {
    const int line = curSel(kServerListId);
    if (line < 0) return;
    // A failed exchange shows its message and keeps the shown server with its line.
    if (!exchangeForSelection(kServerListId, listLine_)) return;
    saveRecord(selected_);
    selected_ = line;
    LoadServerEntry();
}
