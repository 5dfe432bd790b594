// Where the layer's test doubles (scripted runner, message service, file chooser) report a
// failure: an unscripted message box, a script that left a dialog open, a click on a disabled
// button. The default writes to stderr; tests install their framework's failure call.
#pragma once

#include <functional>
#include <string>

namespace ui {

using FailureReporter = std::function<void(const std::string&)>;
void setFailureReporter(FailureReporter reporter);
void reportFailure(const std::string& message);

}  // namespace ui
