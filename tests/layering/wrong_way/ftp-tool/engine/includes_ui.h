#include "ftp-tool/ui/ftp_frame.h"
