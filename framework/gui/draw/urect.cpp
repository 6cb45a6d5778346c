#include "framework/gui/draw/urect.h"

CM_IMPLEMENT_CLASS(URect, CmObject)
