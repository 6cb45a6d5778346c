#pragma once
// The plug-in's records are those of the published VST 2 interface.
#include "platform/vst2/vst2.h"
