/*
 * Implements the point list that a component fills through IPolygon and hands back to the draw
 * context, which reads it through getPolygon(). Just the interface query and the conversion of
 * points are done here.
 */
#include "sampler/pluginui/uhostpolygon.h"

#include "framework/core/fhostclasses.h"
#include "framework/core/fmessage.h"
#include "framework/gui/draw/ubitmap.h"
#include "framework/gui/draw/udrawdevice.h"
#include "framework/gui/draw/ufont.h"
#include "framework/gui/draw/ufonttable.h"
#include "framework/gui/draw/ukeycode.h"
#include "framework/gui/draw/upen.h"
#include "framework/gui/lists/umatrixvalue.h"
#include "framework/gui/views/udrawport.h"
#include "framework/gui/views/uinputstate.h"
#include "framework/gui/views/uscheme.h"
#include "framework/gui/views/uwindow.h"
#include "sampler/pluginui/uhostview.h"
#include "sampler/pluginui/uplugview.h"

#include <algorithm>
#include <cmath>
#include <cstring>

CM_IMPLEMENT_CLASS_ABSTRACT(UHostPolygon, CmObject)

int32_t UHostPolygon::queryInterface(const FUID& iid, void** obj)
{
    if (!obj)
        return kInvalidArgument;
    if (iid == IPolygon::iid) {
        // The caller receives a counted reference and has to release it.
        addRef();
        *obj = static_cast<IPolygon*>(this);
        return kResultOk;
    }
    return CmObject::queryInterface(iid, obj);
}

// Points are appended in the order of the calls, and that order makes the outline. A null point
// adds nothing.
void UHostPolygon::addPoint(const ViewPoint* point)
{
    if (point)
        polygon.addPoint(FTypes::Point(point->x, point->y));
}
