#include "framework/gui/description/uscriptobjects.h"

#include "framework/commands/gcommandmanager.h"
#include "framework/core/fmessage.h"
#include "framework/files/fconsole.h"
#include "framework/gui/app/ualert.h"
#include "framework/gui/app/uapplication.h"
#include "framework/gui/app/ucontroller.h"
#include "framework/gui/description/fdescriptionnodes.h"
#include "framework/gui/description/uidescription.h"
#include "framework/gui/description/uiscriptcontext.h"
#include "framework/gui/description/uiwizard.h"
#include "framework/gui/description/uscriptengine.h"
#include "framework/gui/draw/udibitmap.h"
#include "framework/gui/draw/upen.h"
#include "framework/gui/views/udrawport.h"
#include "framework/gui/views/uscheme.h"
#include "framework/gui/views/utimer.h"
#include "framework/gui/views/uview.h"

#include <cmath>
#include <set>

namespace {

constexpr FScriptPropertyInfo kNoProperties[] = { { 128, "", 0 } };
constexpr FScriptMethodInfo kNoMethods[] = { { 128, "", 0, 0 } };

FScriptCall* callOf(void* arguments)
{
    return static_cast<FScriptCall*>(arguments);
}

// A numeric argument as a 32-bit integer: integers as they are, doubles
// truncated; anything else (or a missing one) is 0.
int32_t intArgument(const FScriptCall& call, int32_t index)
{
    if (index >= call.count)
        return 0;
    const FScriptValue& v = call.arguments[index];
    if (v.type & FVariant::kInteger)
        return int32_t(v.intValue);
    if ((v.type & FVariant::kFloat) && std::isfinite(v.floatValue)) {
        double d = std::trunc(v.floatValue);
        if (d >= 2147483647.0)
            return 2147483647;
        if (d <= -2147483648.0)
            return -2147483647 - 1;
        return int32_t(d);
    }
    return 0;
}

const char* textArgument(const FScriptCall& call, int32_t index)
{
    if (index >= call.count || !(call.arguments[index].type & FVariant::kString))
        return nullptr;
    return call.arguments[index].string;
}

// A script object argument of the class, or null.
template<class T>
T* objectArgument(const FScriptCall& call, int32_t index)
{
    if (index >= call.count || !(call.arguments[index].type & FVariant::kObject) || !call.arguments[index].object)
        return nullptr;
    IScriptObject* face = nullptr;
    if (call.arguments[index].object->queryInterface(IScriptObject::iid, reinterpret_cast<void**>(&face)) != kResultOk
        || !face)
        return nullptr;
    bool ofClass = face->getClassInfo() == &T::classInfo;
    face->release();
    return ofClass ? static_cast<T*>(face) : nullptr;
}

void setText(FScriptValue& out, const char* text)
{
    out.clear();
    out.setString(text ? text : "");
}

// Hands a new object to the script: the result owns the one reference.
void setNewObject(FScriptValue& out, FScriptObject* object)
{
    out.clear();
    out.type = FVariant::kObject | FVariant::kOwner;
    out.object = static_cast<IScriptObject*>(object);
}

UColor unpackColor(int32_t packed)
{
    auto channel = [packed](int shift) { return uint16_t(((uint32_t(packed) >> shift) & 0xFF) << 8); };
    return UColor(channel(0), channel(8), channel(16));
}

} // namespace

int32_t packScriptColor(uint16_t red, uint16_t green, uint16_t blue)
{
    return int32_t((uint32_t(red >> 8)) | (uint32_t(green >> 8) << 8) | (uint32_t(blue >> 8) << 16));
}

// ---- Port

namespace {
constexpr FScriptMethodInfo kPortMethods[] = {
    { 0, "lineTo", 2, 0 }, { 1, "moveTo", 2, 0 }, { 2, "setPen", 1, 0 }, { 3, "drawString", 3, 0 },
    { 4, "drawBitmap", 3, 0 },
};
} // namespace

const FScriptClassInfo USDrawDevice::classInfo = { "Port", nullptr, 1, kNoProperties, 5, kPortMethods };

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
    FScriptCall& call = *callOf(arguments);
    if (!port || id > 4)
        return 1;
    static constexpr int32_t kNeeded[] = { 2, 2, 1, 3, 3 };
    if (call.count < kNeeded[id])
        return 0;
    switch (id) {
    case 0:
        port->lineTo(FTypes::Point { intArgument(call, 0), intArgument(call, 1) });
        break;
    case 1:
        port->moveTo(FTypes::Point { intArgument(call, 0), intArgument(call, 1) });
        break;
    case 2: {
        bool integer = call.arguments[0].type & FVariant::kInteger;
        port->setPen(UPen(integer ? unpackColor(int32_t(call.arguments[0].intValue)) : UColor(0, 0, 0)));
        break;
    }
    case 3:
        port->drawString(textArgument(call, 0) ? textArgument(call, 0) : "",
                         FTypes::Point { intArgument(call, 1), intArgument(call, 2) });
        break;
    case 4:
        if (USBitmap* bitmap = objectArgument<USBitmap>(call, 0); bitmap && bitmap->getBitmap())
            port->drawBitmap(bitmap->getBitmap(), FTypes::Point { intArgument(call, 1), intArgument(call, 2) }, 3);
        break;
    }
    return 0;
}

// ---- View

namespace {
constexpr FScriptPropertyInfo kViewProperties[] = { { 0, "title", 0 }, { 1, "width", 0 }, { 2, "height", 0 } };
} // namespace

const FScriptClassInfo USView::classInfo = { "View", nullptr, 3, kViewProperties, 1, kNoMethods };

int32_t USView::getProperty(uint8_t id, FVariant& value)
{
    if (!view || id > 2)
        return 1;
    if (id == 0)
        setText(value, view->getName());
    else
        value = FVariant(int64_t(id == 1 ? view->getWidth() : view->getHeight()));
    return 0;
}

int32_t USView::setProperty(uint8_t id, const FVariant& value)
{
    if (!view || id > 2)
        return 1;
    if (id == 0)
        view->setName((value.type & FVariant::kString) && value.string ? value.string : "");
    return 0;
}

// ---- Scheme

namespace {
// The names are the scheme's first metric and first colour.
FScriptPropertyInfo gSchemeProperties[] = { { 0, "", 0 }, { 16, "", 0 } };
constexpr FScriptMethodInfo kSchemeMethods[] = { { 0, "getColor", 1, 0 } };

UScheme* applicationScheme()
{
    return UScheme::getApplicationScheme();
}
} // namespace

const FScriptClassInfo USScheme::classInfo = [] {
    gSchemeProperties[0].name = UScheme::getMetricName(0);
    gSchemeProperties[1].name = UScheme::getColorName(0);
    return FScriptClassInfo { "Scheme", nullptr, 2, gSchemeProperties, 1, kSchemeMethods };
}();

int32_t USScheme::getProperty(uint8_t id, FVariant& value)
{
    UScheme* scheme = applicationScheme();
    if (!scheme || id >= 16 + UScheme::kColorCount)
        return 1;
    if (id < UScheme::kMetricCount) {
        value = FVariant(int64_t(scheme->getMetric(id)));
        return 0;
    }
    UColor::RGBColor c;
    scheme->getColor(id - 16).getRGBColor(c);
    value = FVariant(int64_t(packScriptColor(c.red, c.green, c.blue)));
    return 0;
}

int32_t USScheme::invokeMethod(uint8_t id, void* arguments)
{
    FScriptCall& call = *callOf(arguments);
    const char* name = textArgument(call, 0);
    if (id != 0 || !name)
        return 1;
    UColor color(0, 0, 0);
    if (UScheme* scheme = applicationScheme(); scheme && !scheme->findColor(name, color)) {
        int32_t index = UScheme::findColorIndex(name);
        color = index >= 0 && index < UScheme::kColorCount ? scheme->getColor(index) : UColor(0, 0, 0);
    }
    UColor::RGBColor c;
    color.getRGBColor(c);
    *call.result = FVariant(int64_t(packScriptColor(c.red, c.green, c.blue)));
    return 0;
}

// ---- Skin

namespace {
constexpr FScriptMethodInfo kSkinMethods[] = { { 0, "getBitmap", 1, 0 }, { 1, "addBitmap", 2, 0 } };
} // namespace

const FScriptClassInfo USSkin::classInfo = { "Skin", nullptr, 1, kNoProperties, 2, kSkinMethods };

USSkin::USSkin(const USSkin& other)
    : FScriptObject(other)
    , ISkinDependent(false)
{
}

USSkin::~USSkin()
{
    skinChanged();
}

void USSkin::skinChanged()
{
    auto handedOut = std::move(bitmaps);
    bitmaps.clear();
    for (auto& entry : handedOut)
        entry.second->release();
}

int32_t USSkin::invokeMethod(uint8_t id, void* arguments)
{
    FScriptCall& call = *callOf(arguments);
    const char* name = textArgument(call, 0);
    if (!name || !*name)
        return 1;
    UIDescription* description = UIWizard::getCurrentDescription();
    if (id == 0) {
        auto known = bitmaps.find(name);
        if (known == bitmaps.end()) {
            UBitmap* bitmap = description ? description->getBitmap(name) : nullptr;
            if (!bitmap)
                return 1;
            known = bitmaps.emplace(name, new USBitmap(bitmap)).first;
        }
        call.result->clear();
        call.result->setObject(static_cast<IScriptObject*>(known->second));
        return 0;
    }
    if (id == 1) {
        USBitmap* bitmap = objectArgument<USBitmap>(call, 1);
        if (!description || !bitmap || !bitmap->getBitmap())
            return 1;
        auto* node = new FBitmapNode;
        node->setName(name);
        bitmap->getBitmap()->addRef();
        node->setBitmap(bitmap->getBitmap());
        if (!description->getRoot()->getResources()->addChildSorted(node)) {
            delete node;
            return 1;
        }
        return 0;
    }
    return 1;
}

// ---- Alert

namespace {
constexpr FScriptMethodInfo kAlertMethods[] = { { 0, "warn", 1, 0 } };
} // namespace

const FScriptClassInfo USAlert::classInfo = { "Alert", nullptr, 1, kNoProperties, 1, kAlertMethods };

int32_t USAlert::invokeMethod(uint8_t id, void* arguments)
{
    FScriptCall& call = *callOf(arguments);
    if (id != 0)
        return 1;
    if (const char* text = textArgument(call, 0); text && *text)
        UAlert::show(text);
    return 0;
}

// ---- Console

namespace {
constexpr FScriptMethodInfo kConsoleMethods[] = { { 0, "print", 1, 0 } };
} // namespace

const FScriptClassInfo USConsole::classInfo = { "Console", nullptr, 1, kNoProperties, 1, kConsoleMethods };

int32_t USConsole::invokeMethod(uint8_t id, void* arguments)
{
    FScriptCall& call = *callOf(arguments);
    if (id != 0)
        return 1;
    const char* text = textArgument(call, 0);
    if (text && *text && context && context->getConsole())
        context->getConsole()->writeDeferred(text);
    return 0;
}

// ---- Application

namespace {
constexpr FScriptPropertyInfo kApplicationProperties[] = { { 0, "name", 0 }, { 1, "version", 0 } };
constexpr FScriptMethodInfo kApplicationMethods[] = { { 0, "command", 3, 0 } };
} // namespace

const FScriptClassInfo USApplication::classInfo = { "Application", nullptr, 2, kApplicationProperties, 1,
                                                    kApplicationMethods };

int32_t USApplication::getProperty(uint8_t id, FVariant& value)
{
    if (!gApplication || id > 1)
        return 1;
    setText(value, id == 0 ? gApplication->getName() : gApplication->getVersion());
    return 0;
}

int32_t USApplication::invokeMethod(uint8_t id, void* arguments)
{
    FScriptCall& call = *callOf(arguments);
    const char* category = textArgument(call, 0);
    const char* name = textArgument(call, 1);
    GCommandManager* commands = gCommandManagerOfModule();
    if (id != 0 || call.count < 2 || !gApplication || !commands || !category || !*category || !name || !*name)
        return 1;
    bool askOnly = call.count > 2 && (call.arguments[2].type & FVariant::kInteger) && call.arguments[2].intValue == 0;
    int32_t done = askOnly ? commands->canExecuteCommand(category, name) : commands->executeCommand(category, name);
    *call.result = FVariant(int64_t(done == kResultOk ? 1 : 0));
    return 0;
}

// ---- Bitmap

namespace {
constexpr FScriptPropertyInfo kBitmapProperties[] = { { 0, "width", 0 }, { 1, "height", 0 } };
constexpr FScriptMethodInfo kBitmapMethods[] = { { 0, "getSection", 1, 0 } };

// Sides above this make no bitmap: scripts do not get to claim the memory
// of a screen-sized image each.
constexpr int32_t kMaxBitmapSide = 8192;

IScriptObject* newScriptBitmap(FScriptCall& call)
{
    int32_t width = call.count > 0 ? intArgument(call, 0) : 1;
    int32_t height = call.count > 1 ? intArgument(call, 1) : 1;
    int32_t depth = call.count > 2 ? intArgument(call, 2) : 0;
    if (width < 0 || height < 0 || width > kMaxBitmapSide || height > kMaxBitmapSide) {
        call.error = "Bitmap: bad size";
        return nullptr;
    }
    auto* bitmap = new UDIBitmap(UPoint(width, height), depth);
    auto* object = new USBitmap(bitmap);
    bitmap->release();
    return object;
}
} // namespace

const FScriptClassInfo USBitmap::classInfo = { "Bitmap", newScriptBitmap, 2, kBitmapProperties, 1, kBitmapMethods };

USBitmap::USBitmap(UBitmap* b)
    : bitmap(b)
{
    if (bitmap)
        bitmap->addRef();
}

USBitmap::USBitmap(const USBitmap& other)
    : FScriptObject(other)
    , bitmap(other.bitmap)
{
    if (bitmap)
        bitmap->addRef();
}

USBitmap::~USBitmap()
{
    if (bitmap)
        bitmap->release();
}

int32_t USBitmap::getProperty(uint8_t id, FVariant& value)
{
    if (!bitmap || id > 1)
        return 1;
    value = FVariant(int64_t(id == 0 ? bitmap->getWidth() : bitmap->getHeight()));
    return 0;
}

int32_t USBitmap::invokeMethod(uint8_t id, void* arguments)
{
    FScriptCall& call = *callOf(arguments);
    USRect* section = objectArgument<USRect>(call, 0);
    if (id != 0 || !bitmap || !section || section->rect.isEmpty())
        return 1;
    const URect& r = section->rect;
    auto* part = new UDIBitmap(UPoint(r.getWidth(), r.getHeight()), bitmap->getDepth());
    part->copyFromBitmap(bitmap, r, URect(0, 0, r.getWidth(), r.getHeight()), 0);
    setNewObject(*call.result, new USBitmap(part));
    part->release();
    return 0;
}

// ---- Rect

namespace {
constexpr FScriptPropertyInfo kRectProperties[] = {
    { 0, "left", 0 }, { 1, "top", 0 }, { 2, "right", 0 }, { 3, "bottom", 0 }, { 4, "width", 0 }, { 5, "height", 0 },
};
constexpr FScriptMethodInfo kRectMethods[] = { { 0, "set", 4, 0 } };

IScriptObject* newScriptRect(FScriptCall& call)
{
    URect r;
    if (call.count == 2)
        r = URect(0, 0, intArgument(call, 0), intArgument(call, 1));
    else if (call.count == 4)
        r = URect(intArgument(call, 0), intArgument(call, 1), intArgument(call, 2), intArgument(call, 3));
    return new USRect(r);
}
} // namespace

const FScriptClassInfo USRect::classInfo = { "Rect", newScriptRect, 6, kRectProperties, 1, kRectMethods };

int32_t USRect::getProperty(uint8_t id, FVariant& value)
{
    int32_t v = 0;
    switch (id) {
    case 0: v = rect.left; break;
    case 1: v = rect.top; break;
    case 2: v = rect.right; break;
    case 3: v = rect.bottom; break;
    case 4: v = rect.right - rect.left; break;
    case 5: v = rect.bottom - rect.top; break;
    default: return 1;
    }
    value = FVariant(int64_t(v));
    return 0;
}

int32_t USRect::setProperty(uint8_t id, const FVariant& value)
{
    if (id > 5 || !(value.type & (FVariant::kInteger | FVariant::kFloat)))
        return 1;
    FScriptCall one { 1, &value, nullptr, nullptr };
    int32_t v = intArgument(one, 0);
    switch (id) {
    case 0: rect.left = v; break;
    case 1: rect.top = v; break;
    case 2: rect.right = v; break;
    case 3: rect.bottom = v; break;
    case 4: rect.right = rect.left + v; break;
    case 5: rect.bottom = rect.top + v; break;
    }
    return 0;
}

int32_t USRect::invokeMethod(uint8_t id, void* arguments)
{
    FScriptCall& call = *callOf(arguments);
    if (id != 0)
        return 1;
    if (call.count >= 4)
        rect = URect(intArgument(call, 0), intArgument(call, 1), intArgument(call, 2), intArgument(call, 3));
    return 0;
}

// ---- Timer

namespace {
constexpr FScriptPropertyInfo kTimerProperties[] = { { 0, "period", 0 }, { 1, "onTimer", 0 } };
constexpr FScriptMethodInfo kTimerMethods[] = { { 0, "start", 0, 0 }, { 1, "kill", 0, 0 } };

// A number as a period: clamped to 0 ... 4294967295 and truncated; 0 for
// anything else.
uint32_t periodOf(const FScriptValue& v)
{
    double d = 0;
    if (v.type & FVariant::kInteger)
        d = double(v.intValue);
    else if (v.type & FVariant::kFloat)
        d = std::isnan(v.floatValue) ? 0.0 : v.floatValue;
    else
        return 0;
    d = std::fmin(std::fmax(d, 0.0), 4294967295.0);
    return uint32_t(d);
}

IScriptObject* newScriptTimer(FScriptCall& call)
{
    auto* timer = new USTimer(call.context);
    if (call.count > 0)
        timer->setProperty(0, call.arguments[0]);
    if (call.count > 1 && (call.arguments[1].type & FVariant::kFunction))
        timer->setProperty(1, call.arguments[1]);
    return timer;
}

// The timers that run hold themselves; they all stop when the UI script
// context goes.
std::set<USTimer*>& runningTimers()
{
    static std::set<USTimer*> timers;
    return timers;
}
} // namespace

const FScriptClassInfo USTimer::classInfo = { "Timer", newScriptTimer, 2, kTimerProperties, 2, kTimerMethods };

USTimer::USTimer(IScriptEngineContext* c)
    : context(c)
{
}

USTimer::USTimer(const USTimer& other)
    : FScriptObject(other)
    , context(other.context)
    , period(other.period)
{
    setHandler(other.onTimer);
}

USTimer::~USTimer()
{
    stop();
    setHandler(0);
}

void USTimer::setHandler(int32_t handle)
{
    bool live = context && UScriptEngine::isLiveContext(context);
    if (onTimer && live)
        context->releaseFunction(onTimer);
    onTimer = live ? handle : 0;
    if (onTimer)
        context->retainFunction(onTimer);
}

void USTimer::stop()
{
    if (!timer)
        return;
    UTimer* running = timer;
    timer = nullptr;
    destroyTimer(running);
    runningTimers().erase(this);
    release();
}

void USTimer::stopAll()
{
    while (!runningTimers().empty())
        (*runningTimers().begin())->stop();
}

int32_t USTimer::getProperty(uint8_t id, FVariant& value)
{
    if (id == 0) {
        value = FVariant(int64_t(period));
        return 0;
    }
    if (id == 1) {
        value.clear();
        if (onTimer) {
            value.type = FVariant::kFunction;
            value.intValue = onTimer;
        }
        return 0;
    }
    return 1;
}

int32_t USTimer::setProperty(uint8_t id, const FVariant& value)
{
    if (id == 0) {
        if (uint32_t p = periodOf(value))
            period = p;
        return 0;
    }
    if (id == 1) {
        setHandler(value.type & FVariant::kFunction ? int32_t(value.intValue) : 0);
        return 0;
    }
    return 1;
}

int32_t USTimer::invokeMethod(uint8_t id, void* arguments)
{
    FScriptCall& call = *callOf(arguments);
    if (id == 0) {
        if (timer) {
            *call.result = FVariant(int64_t(1));
            return 0;
        }
        if (!onTimer) {
            call.error = kNotAssigned;
            *call.result = FVariant(int64_t(0));
            return 0;
        }
        timer = gController ? gController->createTimer(this, 0, period) : new UTimer(this, 0, period);
        addRef();
        runningTimers().insert(this);
        *call.result = FVariant(int64_t(1));
        return 0;
    }
    if (id == 1) {
        stop();
        *call.result = FVariant(int64_t(1));
        return 0;
    }
    return 1;
}

int32_t USTimer::receiveMessage(FMessage* message)
{
    if (!message || !message->isName("Timer") || !timer)
        return 0;
    // Held for the tick: the handler may kill the timer.
    addRef();
    FScriptValue result;
    bool keep = onTimer && context && UScriptEngine::isLiveContext(context)
        && context->callFunction(onTimer, nullptr, 0, &result) == kResultOk && (result.type & FVariant::kInteger)
        && result.intValue != 0;
    if (!keep)
        stop();
    release();
    return 1;
}
