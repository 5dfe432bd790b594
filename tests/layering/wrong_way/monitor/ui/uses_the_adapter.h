#include "monitor/ui/session_adapter.h"
