#include "monitor/core/session/site_link_record.h"
