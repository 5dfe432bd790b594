// A private configuration home for one test: XDG_CONFIG_HOME points at a fresh temporary folder
// while the object lives (profiles and key files land there, never in the user's own), and is
// put back afterwards. Main thread only.
#pragma once

#include <filesystem>

#include "support/scoped_env.h"
#include "support/temp_folder.h"

namespace testsupport {

class ScopedConfigHome {
  public:
    ScopedConfigHome() : env_("XDG_CONFIG_HOME", folder_.path().c_str()) {}

    const std::filesystem::path& path() const { return folder_.path(); }

  private:
    TempFolder folder_;  // made before the variable points at it, removed after it is put back
    ScopedEnvVar env_;
};

}  // namespace testsupport
