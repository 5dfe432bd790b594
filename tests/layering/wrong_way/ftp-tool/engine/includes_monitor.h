#include "monitor/core/config/site_link_record.h"
