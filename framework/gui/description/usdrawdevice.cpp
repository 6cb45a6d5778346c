/*
 * Lets scripts draw on a view through a port that bind() makes and this object owns. A script call
 * arrives as a method id with untyped arguments, which are read through the shared helpers and
 * passed on to the port. bind() has to come first, since without a port each call fails; binding
 * again, or to null, gives up the earlier port.
 */
#include "framework/gui/description/usdrawdevice.h"

#include "framework/gui/description/usbitmap.h"
#include "framework/gui/description/uscriptobjectsshared.h"
#include "framework/gui/draw/upen.h"
#include "framework/gui/views/udrawport.h"
#include "framework/gui/views/uscheme.h"
#include "framework/gui/views/uview.h"

namespace {
UColor unpackColor(int32_t packed)
{
    // Each byte becomes the high byte of a 16-bit channel, the one packScriptColor reads back:
    // 0x00336699 unpacks to red 0x9900, green 0x6600, blue 0x3300.
    auto channel = [packed](int shift) { return uint16_t(((uint32_t(packed) >> shift) & 0xFF) << 8); };
    return UColor(channel(0), channel(8), channel(16));
}

constexpr FScriptMethodInfo kPortMethods[] = {
    { 0, "lineTo", 2, 0 }, { 1, "moveTo", 2, 0 }, { 2, "setPen", 1, 0 }, { 3, "drawString", 3, 0 },
    { 4, "drawBitmap", 3, 0 },
};
} // namespace

const FScriptClassInfo USDrawDevice::classInfo = { "Port", nullptr, 1, scriptobjects::kNoProperties, 5, kPortMethods };

// The copy starts unbound: the port stays with the original, whose destructor releases it.
USDrawDevice::USDrawDevice(const USDrawDevice& other)
    : FScriptObject(other)
{
}

USDrawDevice::~USDrawDevice()
{
    bind(nullptr);
}

void USDrawDevice::bind(UView* view)
{
    if (port) {
        port->release();
        port = nullptr;
    }
    if (!view)
        return;
    port = new UDrawPort(view);
    if (UScheme* scheme = view->getScheme())
        port->setFont(scheme->getFont(1));
}

int32_t USDrawDevice::invokeMethod(uint8_t id, void* arguments)
{
    FScriptCall& call = *scriptobjects::callOf(arguments);
    if (!port || id > 4)
        return 1;
    static constexpr int32_t kNeeded[] = { 2, 2, 1, 3, 3 };
    // Too few arguments do nothing but still count as success. kNeeded is indexed by method id,
    // which the check above keeps within 0 to 4.
    if (call.count < kNeeded[id])
        return 0;
    switch (id) {
    case 0:
        port->lineTo(FTypes::Point { scriptobjects::intArgument(call, 0), scriptobjects::intArgument(call, 1) });
        break;
    case 1:
        port->moveTo(FTypes::Point { scriptobjects::intArgument(call, 0), scriptobjects::intArgument(call, 1) });
        break;
    case 2: {
        // Anything but an integer, a double included, selects black.
        bool integer = call.arguments[0].type & FVariant::kInteger;
        port->setPen(UPen(integer ? unpackColor(int32_t(call.arguments[0].intValue)) : UColor(0, 0, 0)));
        break;
    }
    case 3:
        port->drawString(scriptobjects::textArgument(call, 0) ? scriptobjects::textArgument(call, 0) : "",
                         FTypes::Point { scriptobjects::intArgument(call, 1), scriptobjects::intArgument(call, 2) });
        break;
    case 4:
        if (USBitmap* bitmap = scriptobjects::objectArgument<USBitmap>(call, 0); bitmap && bitmap->getBitmap())
            port->drawBitmap(bitmap->getBitmap(),
                             FTypes::Point { scriptobjects::intArgument(call, 1), scriptobjects::intArgument(call, 2) },
                             3);
        break;
    }
    return 0;
}
