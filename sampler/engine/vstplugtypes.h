#pragma once
// The plug-in's records are those of our VST 2-style interface.
#include "platform/vst2/vst2.h"
