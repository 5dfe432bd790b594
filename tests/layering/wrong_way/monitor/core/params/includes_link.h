#include "monitor/core/link/instrument_link.h"
