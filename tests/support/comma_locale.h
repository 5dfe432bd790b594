// Switches the whole process to a German locale (decimal comma) for a scope, so that a test can
// show that numbers are still written with a point. The locale is built with localedef into a
// private folder; `active()` is false where that is impossible (the test then skips). Restores
// the C locale and LOCPATH at the end. Main thread only, one at a time.
#pragma once

#include <unistd.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>

namespace testsupport {

class ScopedCommaLocale {
  public:
    ScopedCommaLocale() {
        folder_ = std::filesystem::temp_directory_path() / ("comma-locale-" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder_);
        const std::string command =
            "localedef -i de_DE -f UTF-8 '" + (folder_ / "de_DE.UTF-8").string() + "' >/dev/null 2>&1";
        const bool built = std::system(command.c_str()) == 0;
        if (const char* old = std::getenv("LOCPATH")) savedPath_ = old;
        ::setenv("LOCPATH", folder_.c_str(), 1);
        if (built && std::setlocale(LC_ALL, "de_DE.UTF-8") != nullptr) {
            char probe[16];
            std::snprintf(probe, sizeof probe, "%.1f", 2.5);
            active_ = std::string(probe) == "2,5";
        }
    }
    ~ScopedCommaLocale() {
        std::setlocale(LC_ALL, "C");
        if (savedPath_) {
            ::setenv("LOCPATH", savedPath_->c_str(), 1);
        } else {
            ::unsetenv("LOCPATH");
        }
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }
    ScopedCommaLocale(const ScopedCommaLocale&) = delete;
    ScopedCommaLocale& operator=(const ScopedCommaLocale&) = delete;

    bool active() const { return active_; }

  private:
    std::filesystem::path folder_;
    std::optional<std::string> savedPath_;
    bool active_ = false;
};

}  // namespace testsupport
