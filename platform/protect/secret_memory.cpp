#include "platform/protect/secret_memory.h"

#include <sodium.h>
#include <sys/prctl.h>

namespace protect {

void wipe(std::string& secret) {
    // Grow the text over its whole buffer first, so that bytes left behind by an earlier, longer
    // value are zeroed too (and the zeroing stays within the text).
    secret.resize(secret.capacity());
    sodium_memzero(secret.data(), secret.size());
    secret.clear();
}

void wipe(std::optional<std::string>& secret) {
    if (secret) wipe(*secret);
}

WipeOnExit::WipeOnExit(std::initializer_list<std::string*> secrets) : secrets_(secrets) {}

WipeOnExit::~WipeOnExit() {
    for (std::string* s : secrets_) {
        if (s != nullptr) wipe(*s);
    }
}

bool keepOutOfCoreDumps() {
    return ::prctl(PR_SET_DUMPABLE, 0, 0, 0, 0) == 0;
}

}  // namespace protect
