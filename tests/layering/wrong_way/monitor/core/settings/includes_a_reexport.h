#include "monitor/core/session/hands_on_channel_group.h"
