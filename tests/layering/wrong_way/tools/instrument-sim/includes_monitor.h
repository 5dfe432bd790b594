#include "monitor/core/link/client_transport.h"
