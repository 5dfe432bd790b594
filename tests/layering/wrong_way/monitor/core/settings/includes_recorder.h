#include "monitor/core/recorder/waveform_recorder.h"
