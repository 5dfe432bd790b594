// CStatusPanelBar: the panel along the bottom of the main frame (template 177) that shows the
// instrument's supply voltages, case temperature, clock and frequency error, the storage pie,
// and for channels 1..3 the zero offset and the peak of the newest data block.
//
// Fields are read-only line edits named by their control ids ("1277" ...), so that tests and
// the frame find them by id. The session adapter's signals fill them (session_adapter.h): the
// level fields from the waveform ticks (ShowLevel), the others from the status replies;
// `ClearValues` runs when a new site is chosen. GUI thread only.
#pragma once

#include <QLabel>
#include <QLineEdit>
#include <QWidget>
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "monitor/core/config/channel_names.h"

class CStoragePieWnd;

class CStatusPanelBar : public QWidget {
    Q_OBJECT

  public:
    static constexpr int kId = 177;

    explicit CStatusPanelBar(QWidget* parent = nullptr);

    // The first three channel names of "<appFolder>/cfg/channel.cfg" as the row labels.
    void SetChannelLabels(const std::filesystem::path& appFolder);
    void SetChannelLabels(const std::vector<monitor::ChannelNameEntry>& names);
    // "<name>: " into both labels of channel 1..3 (any other channel: the third row).
    void SetChannelLabel(int channel, const QString& name);
    // Makes the storage pie over the place holder 1300 (once).
    void CreateStoragePie();

    // "%.3f" of the external and network supply; the battery and monitor voltages are not shown.
    void ShowVoltages(float external, float network, float battery, float monitorSupply);
    void ShowTemperature(float celsius);
    // The clock error only when valid (else the field is emptied); the frequency error always.
    void ShowTimeErrors(float clockError, float frequencyError, bool clockErrorValid);
    // Total and free in MB: the pie's fraction used/total (0 without a total) and its legend.
    void ShowStorage(float totalMb, float freeMb);
    // Channel code 1..3 with kind 1 (zero offset, counts / 400) or −1..−3 with kind 2 (peak,
    // counts / 500); other codes or kinds change nothing.
    void ShowLevel(int channelCode, std::int32_t value, int kind);
    // Empties 1277 to 1285 (levels, temperature, clock); the voltages stay.
    void ClearValues();

    // The field or label with control id `id`; null when the panel has none.
    QLineEdit* field(int id) const;
    QLabel* label(int id) const;
    CStoragePieWnd* storagePie() const { return pie_; }

  private:
    QLineEdit* makeField(int id);
    QLabel* makeLabel(int id, const char* text);
    void setField(int id, const std::string& text);

    std::map<int, QLineEdit*> fields_;
    std::map<int, QLabel*> labels_;
    QWidget* pieHolder_ = nullptr;
    CStoragePieWnd* pie_ = nullptr;
};
