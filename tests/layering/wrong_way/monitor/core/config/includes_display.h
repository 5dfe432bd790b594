#include "monitor/core/display/display_range.h"
