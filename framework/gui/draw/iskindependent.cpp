/*
 * Puts an object on the skin services' list when made and takes it off when destroyed; without
 * services both steps do nothing.
 */
#include "framework/gui/draw/iskindependent.h"

#include "framework/gui/draw/uresource.h"
#include "framework/gui/draw/uskinbitmap.h"

#include <algorithm>

ISkinDependent::ISkinDependent()
    : ISkinDependent(true)
{
}

ISkinDependent::ISkinDependent(bool registerNow)
{
    if (registerNow)
        if (USkinServices* services = USkinServices::get())
            services->addSkinDependent(this);
}

ISkinDependent::~ISkinDependent()
{
    // Asked for unregistered objects too.
    if (USkinServices* services = USkinServices::get())
        services->removeSkinDependent(this);
}
