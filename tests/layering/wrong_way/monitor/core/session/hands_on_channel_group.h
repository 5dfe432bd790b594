#include "monitor/core/link/channel_group.h"
