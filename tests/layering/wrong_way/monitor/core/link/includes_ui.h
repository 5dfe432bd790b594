#include "monitor/ui/main_frame.h"
