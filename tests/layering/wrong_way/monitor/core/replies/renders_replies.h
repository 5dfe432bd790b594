#include "monitor/core/replies/reply_effects.h"
