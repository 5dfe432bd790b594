#include "monitor/core/settings/setting_commands.h"
