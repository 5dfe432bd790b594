/*
 * Builds a row of four group boxes and fills their fields from values the callers push in. The
 * constructor files each field and channel label under its control id in a map; the Show methods
 * turn numbers into text with the display rules and pass it to setField, which looks the id up and
 * writes only a changed text. The pie is the exception: it is made on first need inside its place
 * holder and redrawn from the storage figures.
 */
#include "monitor/ui/status_panel_bar.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include "monitor/core/display/status_panel_rules.h"
#include "monitor/ui/status_field.h"
#include "monitor/ui/storage_pie_wnd.h"
#include "monitor/ui/sweep_colours.h"
#include "platform/ui/qt_text.h"

using ui::qs;

CStatusPanelBar::CStatusPanelBar(QWidget* parent) : QWidget(parent) {
    setObjectName(QString::number(kId));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(4, 2, 4, 2);

    // Zero offsets and peaks: one group each, a label and a field per channel.
    const char* defaultLabels[] = {"垂直:", "东西:", "北南:"};
    // The ids of a group must be consecutive: row i takes firstLabel + i and firstField + i.
    // addWidget moves each new widget from the panel to the box, so the box is the parent whose
    // background a status field draws into its picture.
    auto levelGroup = [&](const char* title, int firstLabel, int firstField) {
        auto* box = new QGroupBox(QString::fromUtf8(title), this);
        auto* grid = new QGridLayout(box);
        for (int i = 0; i < 3; ++i) {
            grid->addWidget(makeLabel(firstLabel + i, defaultLabels[i]), i, 0);
            grid->addWidget(makeField(firstField + i), i, 1);
        }
        row->addWidget(box, 2);
    };
    levelGroup("零点(mv)", monitor::kZeroOffsetLabel1, monitor::kZeroOffsetField1);
    levelGroup("峰值(gal)", monitor::kPeakLabel1, monitor::kPeakField1);

    auto* storage = new QGroupBox(QString::fromUtf8("存储器空间"), this);
    auto* storageLayout = new QVBoxLayout(storage);
    pieHolder_ = new QWidget(storage);
    pieHolder_->setObjectName(QString::number(monitor::kStoragePieHolder));
    pieHolder_->setMinimumSize(120, 100);
    storageLayout->addWidget(pieHolder_);
    row->addWidget(storage, 2);

    auto* environment = new QGroupBox(QString::fromUtf8("环境参数"), this);
    auto* grid = new QGridLayout(environment);
    struct Line {
        const char* text;
        int id;
    } lines[] = {
        {"外部供电电压(V)：", monitor::kExternalSupplyField},
        {"网络供电电压(V)：", monitor::kNetworkSupplyField},
        {"机箱温度(℃):", monitor::kTemperatureField},
        {"钟差(微秒):", monitor::kClockErrorField},
        {"频差(PPB):", monitor::kFrequencyErrorField},
    };
    int n = 0;
    for (const Line& line : lines) {
        // Two columns of pairs, as the panel is wide and low.
        grid->addWidget(new QLabel(QString::fromUtf8(line.text), environment), n % 3, (n / 3) * 2);
        // For n = 3 the row is 0, with the label in column 2 and the field in column 3; n = 4
        // comes below it in row 1.
        grid->addWidget(makeField(line.id), n % 3, (n / 3) * 2 + 1);
        ++n;
    }
    row->addWidget(environment, 4);
    // Fields made before their group boxes existed belong to the boxes through the layouts.
}

QLineEdit* CStatusPanelBar::makeField(int id) {
    auto* edit = new CStatusField(this);
    edit->setObjectName(QString::number(id));
    edit->setReadOnly(true);
    edit->setFocusPolicy(Qt::NoFocus);
    edit->setMinimumWidth(70);
    fields_[id] = edit;
    return edit;
}

QLabel* CStatusPanelBar::makeLabel(int id, const char* text) {
    auto* label = new QLabel(QString::fromUtf8(text), this);
    label->setObjectName(QString::number(id));
    labels_[id] = label;
    return label;
}

QLineEdit* CStatusPanelBar::field(int id) const {
    const auto it = fields_.find(id);
    return it == fields_.end() ? nullptr : it->second;
}

QLabel* CStatusPanelBar::label(int id) const {
    const auto it = labels_.find(id);
    return it == labels_.end() ? nullptr : it->second;
}

void CStatusPanelBar::setField(int id, const std::string& text) {
    QLineEdit* edit = field(id);
    // An id without a field is skipped, which lets ClearValues walk a plain range of ids.
    if (edit == nullptr) return;
    // The same text again changes nothing on screen: no repaint of the field and its frame.
    const QString value = qs(text);
    if (edit->text() != value) edit->setText(value);
}

void CStatusPanelBar::SetChannelLabels(const std::filesystem::path& appFolder) {
    SetChannelLabels(monitor::ReadChannelNames(appFolder, 3));
}

void CStatusPanelBar::SetChannelLabels(const std::vector<monitor::ChannelNameEntry>& names) {
    // Channels count from 1 and the list from 0. A list with fewer than three names leaves the
    // remaining rows' labels as they were; names past the third are ignored.
    for (int channel = 1; channel <= 3 && channel <= static_cast<int>(names.size()); ++channel) {
        SetChannelLabel(channel, qs(names[static_cast<std::size_t>(channel - 1)].name));
    }
}

void CStatusPanelBar::SetChannelLabel(int channel, const QString& name) {
    const monitor::ChannelLabelIds ids = monitor::channelLabelIds(channel);
    const QString text = name + QStringLiteral(": ");
    if (QLabel* l = label(ids.zeroOffset)) l->setText(text);
    if (QLabel* l = label(ids.peak)) l->setText(text);
}

void CStatusPanelBar::CreateStoragePie() {
    // Later calls keep the first pie; Qt would refuse a second layout on the holder.
    if (pie_ != nullptr) return;
    pie_ = new CStoragePieWnd(pieHolder_);
    auto* layout = new QVBoxLayout(pieHolder_);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(pie_);
    pie_->show();
}

void CStatusPanelBar::ShowVoltages(float external, float network, float battery, float monitorSupply) {
    (void)battery;
    (void)monitorSupply;
    setField(monitor::kExternalSupplyField, monitor::fixed3Text(external));
    setField(monitor::kNetworkSupplyField, monitor::fixed3Text(network));
}

void CStatusPanelBar::ShowTemperature(float celsius) {
    setField(monitor::kTemperatureField, monitor::fixed3Text(celsius));
}

void CStatusPanelBar::ShowTimeErrors(float clockError, float frequencyError, bool clockErrorValid) {
    // An empty string blanks the field, so an earlier valid clock error does not stay on show.
    setField(monitor::kClockErrorField, clockErrorValid ? monitor::fixed3Text(clockError) : std::string());
    setField(monitor::kFrequencyErrorField, monitor::fixed3Text(frequencyError));
}

void CStatusPanelBar::ShowStorage(float totalMb, float freeMb) {
    const monitor::StorageUsage usage = monitor::storageUsage(totalMb, freeMb);
    // Must come before the use of pie_, which may still be null when the first storage figures
    // arrive.
    CreateStoragePie();
    pie_->SetUsage(usage.fraction, qs(usage.usedText), qs(usage.freeText));
}

void CStatusPanelBar::ShowLevel(int channelCode, std::int32_t value, int kind) {
    const int id = monitor::levelField(channelCode);
    const std::string text = monitor::levelText(value, kind);
    // An empty text has to stop here, since setField would take it as a request to blank the
    // field.
    if (id == 0 || text.empty()) return;
    setField(id, text);
}

void CStatusPanelBar::ClearValues() {
    // The loop relies on the numeric order of the ids: a field is emptied just when its id lies
    // between these two, both included, so renumbering the fields changes what is cleared.
    for (int id = monitor::kZeroOffsetField1; id <= monitor::kClockErrorField; ++id) setField(id, {});
}
