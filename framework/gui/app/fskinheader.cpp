/*
 * Releases the header's preview bitmap here, where UBitmap is a complete type.
 */
#include "framework/gui/app/fskinheader.h"

#include "framework/gui/draw/ubitmap.h"

FSkinHeader::~FSkinHeader()
{
    if (preview)
        preview->release();
}
