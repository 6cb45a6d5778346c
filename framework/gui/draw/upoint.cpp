/*
 * Holds the macro that implements UPoint's class declaration from upoint.h.
 */
#include "framework/gui/draw/upoint.h"

CM_IMPLEMENT_CLASS(UPoint, CmObject)
