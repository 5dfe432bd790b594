#include "monitor/core/session/document_ui.h"
