/*
 * Enters the class in the class registry; its constructors and data are inline in the header.
 */
#include "framework/gui/views/uskincolorentry.h"

#include "framework/core/fclassregistry.h"

CM_IMPLEMENT_CLASS(USkinColorEntry, CmObject)
