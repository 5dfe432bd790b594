#include "monitor/core/link/block_ring.h"
