#include "monitor/core/replies/renders_replies.h"
