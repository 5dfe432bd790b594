// The result of a file operation: success, or the errno of the call that failed with a line of
// detail naming what failed and the path. The file helpers of this folder report every failure
// as such a value; nothing throws.
#pragma once

#include <string>

namespace file {

struct FileStatus {
    bool ok = true;
    int error = 0;       // errno of the failed call
    std::string detail;  // what failed, with the path
    explicit operator bool() const { return ok; }
};

}  // namespace file
