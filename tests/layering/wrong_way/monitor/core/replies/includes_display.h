#include "monitor/core/display/sweep_labels.h"
