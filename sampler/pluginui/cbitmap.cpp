/*
 * Wraps a reference-counted toolkit bitmap so widgets can draw parts of it through a context's
 * device. Each wrapper holds its own reference from constructor to destructor. Both factories ask
 * the current skin first, and what they return is a new wrapper.
 */
#include "sampler/pluginui/cbitmap.h"

#include "framework/gui/app/ucontroller.h"
#include "framework/gui/description/uidescription.h"
#include "framework/gui/description/uiwizard.h"
#include "framework/gui/draw/udibitmap.h"
#include "framework/gui/draw/ufonttable.h"
#include "framework/gui/draw/uoffscreen.h"
#include "framework/gui/draw/upen.h"
#include "framework/gui/draw/upolygon.h"
#include "framework/gui/draw/uresource.h"
#include "framework/gui/views/udrawport.h"
#include "framework/gui/views/uview.h"
#include "sampler/pluginui/cdrawcontext.h"

#include <cstdio>

CBitmap::CBitmap(UBitmap* bitmap)
    : bitmap(bitmap)
{
    if (bitmap)
        bitmap->incRef();
}

CBitmap::~CBitmap()
{
    if (bitmap)
        bitmap->decRef();
}

CBitmap* CBitmap::newFromName(const char* name)
{
    UIWizard* wizard = UIWizard::getInstance();
    UIDescription* description = wizard ? wizard->getDescription() : nullptr;
    UBitmap* found = description && name ? description->getBitmap(name) : nullptr;
    return found ? new CBitmap(found) : nullptr;
}

CBitmap* CBitmap::newFromResource(int32_t number)
{
    char name[16];
    // The skin name is the number's decimal text, so 128 asks for "128"; the longest, -2147483648,
    // needs 12 of the 16 bytes.
    std::snprintf(name, sizeof name, "%d", number);
    if (CBitmap* skin = newFromName(name))
        return skin;
    auto* resource = new UBitmapResource(number);
    auto* wrapper = new CBitmap(resource);
    // The wrapper holds the only reference.
    resource->decRef();
    return wrapper;
}

void CBitmap::draw(CDrawContext* context, const URect& rect, const UPoint& offset)
{
    if (!bitmap || !context || !context->device)
        return;
    // The source keeps the rectangle's size: one of 20 by 10 with offset (0, 30) takes (0, 30, 20,
    // 40).
    const FTypes::Rect source(offset.x, offset.y, offset.x + rect.getWidth(), offset.y + rect.getHeight());
    context->device->drawBitmapPart(bitmap, source, rect, 4);
}
