// Switches the whole process to a German locale (decimal comma) for a scope, so that a test can
// show that numbers are still written with a point. The locale is built with localedef into a
// private folder; `built()` is false where localedef cannot do that (the test then skips), and
// `active()` is true only when printf really writes a decimal comma. Restores the locale in force
// before and LOCPATH at the end. Main thread only, one at a time.
#pragma once

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

#include "support/temp_folder.h"

namespace testsupport {

class ScopedCommaLocale {
  public:
    ScopedCommaLocale() {
        const std::string command =
            "localedef -i de_DE -f UTF-8 '" + (folder_.path() / "de_DE.UTF-8").string() + "' >/dev/null 2>&1";
        built_ = std::system(command.c_str()) == 0;
        if (const char* previous = std::setlocale(LC_ALL, nullptr)) savedLocale_ = previous;
        if (const char* old = std::getenv("LOCPATH")) savedPath_ = old;
        ::setenv("LOCPATH", folder_.path().c_str(), 1);
        if (built_ && std::setlocale(LC_ALL, "de_DE.UTF-8") != nullptr) {
            char probe[16];
            std::snprintf(probe, sizeof probe, "%.1f", 2.5);
            active_ = std::string(probe) == "2,5";
        }
    }
    ~ScopedCommaLocale() {
        if (savedPath_) {
            ::setenv("LOCPATH", savedPath_->c_str(), 1);
        } else {
            ::unsetenv("LOCPATH");
        }
        if (std::setlocale(LC_ALL, savedLocale_.c_str()) == nullptr) std::setlocale(LC_ALL, "C");
    }
    ScopedCommaLocale(const ScopedCommaLocale&) = delete;
    ScopedCommaLocale& operator=(const ScopedCommaLocale&) = delete;

    bool built() const { return built_; }
    bool active() const { return active_; }

  private:
    TempFolder folder_;
    std::string savedLocale_ = "C";
    std::optional<std::string> savedPath_;
    bool built_ = false;
    bool active_ = false;
};

}  // namespace testsupport
