#include "framework/files/fcompressionengine.h"

CM_IMPLEMENT_CLASS(FCompressionEngine, CmObject)
