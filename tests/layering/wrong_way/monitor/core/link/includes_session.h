#include "monitor/core/session/plenvar_doc.h"
