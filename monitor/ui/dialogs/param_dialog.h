// What every parameter dialog shares: the head (the parameter cache it reads, the values it
// leaves) and the OK sequence.
//
// OK runs one data exchange with the framework's checks (a failure has shown its message, put
// the focus on the field and keeps the dialog open), then the dialog's own checks
// (`checkValues`, false keeps the dialog open), then takes the dialog's values and asks the
// settings whether they are refused (`monitor::setting::refused`, setting_frames.h): refused
// values keep the dialog open; else it keeps them and closes with IDOK. Cancel, Esc and the close
// box end it with IDCANCEL and leave no values. The dialog builds no frame, never sends anything
// and never writes the cache: the opener builds and sends the frames of `values()` after IDOK.
// GUI thread only; one object per command.
#pragma once

#include <optional>

#include "monitor/core/settings/setting_values.h"
#include "platform/ui/dialog.h"
#include "platform/ui/dialog_runner.h"

namespace monitor {

struct DeviceParamCache;

class ParamDialog : public ui::Dialog {
    Q_OBJECT
  public:
    explicit ParamDialog(const ui::DialogTemplate& tmpl, const DeviceParamCache* cache = nullptr,
                         QWidget* parent = nullptr);

    const DeviceParamCache* cache() const { return cache_; }
    void setCache(const DeviceParamCache* cache) { cache_ = cache; }

    // The values OK took; nothing before, and after Cancel.
    const std::optional<setting::Values>& values() const { return values_; }

  protected:
    void onOK() override;
    // The dialog's own checks after the exchange; false keeps the dialog open.
    virtual bool checkValues() { return true; }
    // The values of the controls as the exchange left them (SettingDialog gives it).
    virtual setting::Values dialogValues() const = 0;

    // Closes the dialog as OK does when its values are not refused (for further buttons that
    // hand values over). False when they are refused: the dialog stays open.
    bool endWithValues();
    // The values kept by OK, for a dialog that clears their secrets when it goes.
    std::optional<setting::Values>& keptValues() { return values_; }

  private:
    const DeviceParamCache* cache_;
    std::optional<setting::Values> values_;
};

// The one way a dialog's values become `setting::Values`: a parameter dialog `Dlg` derives from
// SettingDialog<Dlg> (or SettingDialog<Dlg, Base> over another parameter dialog base) and
// declares `settingValues()`, returning its value struct of setting_values.h.
template <typename Dlg, typename Base = ParamDialog>
class SettingDialog : public Base {
  public:
    using Base::Base;

  protected:
    setting::Values dialogValues() const final { return static_cast<const Dlg&>(*this).settingValues(); }
};

// Runs a parameter dialog modally; the values it took when it ended with IDOK.
std::optional<setting::Values> runParamDialog(ParamDialog& dialog);

}  // namespace monitor
