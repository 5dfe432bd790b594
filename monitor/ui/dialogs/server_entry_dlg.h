// What the active send dialog (161) and the MERIX dialog (191) share: a list of four servers on
// the left and the fields of the shown server on the right. The dialog holds all four records;
// selecting another server first reads the fields (with the framework's checks: a failure keeps
// the shown server and its list line) and saves them into the shown record, unless the address is
// empty, which leaves the record as it was. OK saves the shown server the same way; the derived
// dialog then hands over the four records.
//
// The data type radios (1026 continuous, 1126 events, 1027 the third kind) check exactly the
// radio of the shown type (none for a type outside 0..2, which is sent back unchanged); the
// event-second edits are enabled for the event type only.
// GUI thread only.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "monitor/core/settings/forwarding_rules.h"
#include "monitor/core/settings/param_dialog_ui.h"
#include "monitor/ui/dialogs/param_dialog.h"

class CServerEntryDlg : public monitor::ParamDialog {
    Q_OBJECT
  public:
    static constexpr int kServerListId = 1110;
    static constexpr int kEnabledId = 1092;
    static constexpr int kAdminId = 1112;
    static constexpr int kAddressId = 1009;
    static constexpr int kPortId = 1015;
    static constexpr int kContinuousId = 1026;
    static constexpr int kEventsId = 1126;
    static constexpr int kThirdTypeId = 1027;
    static constexpr int kBeforeId = 1108;
    static constexpr int kAfterId = 1122;
    static constexpr int kTimeoutId = 1140;
    static constexpr int kServerListString = 302;  // "接收服务器%d"

    int shownServer() const { return selected_; }
    const monitor::ServerFields& fields() const { return fields_; }

    void LoadServerEntry();
    void SaveServerEntry();
    void UpdateDataTypeControls();

  protected:
    CServerEntryDlg(const ui::DialogTemplate& tmpl, const monitor::ServerRecordsGiven& given,
                    QWidget* parent);

    bool onInitDialog() override;
    // OK: the exchange has run; the shown server is saved.
    bool checkValues() override;

    // The record of `server` into the fields, and back (false: the address is empty).
    virtual void loadRecord(int server) = 0;
    virtual bool saveRecord(int server) = 0;

    // The common number edits with their wire ranges.
    void exchangeSeconds(ui::DataExchange& dx, int id, std::uint32_t& value);
    void exchangePort(ui::DataExchange& dx);

    monitor::ServerFields fields_;
    int sensorCount_ = 0;

  private:
    void onServerSelected();

    int selected_ = 0;   // the server shown
    int listLine_ = -1;  // the list's highlighted line (none at first)
};

// The four `Record`s of a server entry dialog: taken from the cache (or left
// empty) and numbered 0 to 3 whatever the cache holds; a record goes to the fields and back
// through forwarding_rules.h.
template <class Record>
class CServerRecordsDlg : public CServerEntryDlg {
  public:
    using Records = std::array<Record, monitor::kServerEntryCount>;

    const Records& records() const { return records_; }

  protected:
    CServerRecordsDlg(const ui::DialogTemplate& tmpl, const monitor::ServerRecordsGiven& given,
                      const Records* cached, QWidget* parent)
        : CServerEntryDlg(tmpl, given, parent) {
        if (cached != nullptr) records_ = *cached;
        for (std::size_t k = 0; k < records_.size(); ++k)
            records_[k].serverIndex = static_cast<std::uint16_t>(k);
    }

    void loadRecord(int server) override {
        monitor::loadServerFields(records_[static_cast<std::size_t>(server)], fields_);
    }
    bool saveRecord(int server) override {
        return monitor::saveServerFields(fields_, sensorCount_, records_[static_cast<std::size_t>(server)]);
    }

    Records records_{};
};
