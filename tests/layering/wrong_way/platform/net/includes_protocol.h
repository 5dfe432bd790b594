#include "protocol/frame_codes.h"
