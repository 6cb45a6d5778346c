#pragma once
#include "framework/base/urect.h"
#include "framework/core/fscriptobject.h"
#include "framework/gui/draw/uskinbitmap.h"

#include <map>
#include <string>

class UBitmap;
class UDrawPort;
class UTimer;
class UView;
class UIScriptContext;

// The objects that skin scripts see: the global ones ("port", "scheme",
// "skin", "alert", "console", "view", "theApp") and the classes scripts make
// (Bitmap, Rect, Timer). Each answers its class descriptor; property and
// method ids are those of the descriptor. Main thread.

// What opens every script class below: the object's identity and copy, and
// its script class descriptor (defined with the class). Leaves public access.
#define US_DECLARE_SCRIPT_CLASS(Name)                                                                                  \
    CM_DECLARE_CLASS_UNREGISTERED(Name, FScriptObject)                                                             \
public:                                                                                                            \
    static const FScriptClassInfo classInfo;                                                                       \
    const void* getClassInfo() override { return &classInfo; }

// Colours cross as 0x00BBGGRR, the high byte of each 16-bit channel.
int32_t packScriptColor(uint16_t red, uint16_t green, uint16_t blue);

// "port": draws on the bound view; every method fails while unbound.
class USDrawDevice : public FScriptObject
{
    US_DECLARE_SCRIPT_CLASS(USDrawDevice)
    USDrawDevice() = default;
    USDrawDevice(const USDrawDevice& other);
    ~USDrawDevice() override;
    int32_t invokeMethod(uint8_t id, void* arguments) override;

    // A new drawing port of the view (with the view's scheme font), or none.
    void bind(UView* view);
    UDrawPort* getPort() const { return port; }

private:
    UDrawPort* port = nullptr;
};

// "view": the bound view's name and size.
class USView : public FScriptObject
{
    US_DECLARE_SCRIPT_CLASS(USView)
    int32_t getProperty(uint8_t id, FVariant& value) override;
    int32_t setProperty(uint8_t id, const FVariant& value) override;

    void bind(UView* v) { view = v; }
    UView* getView() const { return view; }

private:
    UView* view = nullptr;
};

// "scheme": the application scheme's metrics and colours.
class USScheme : public FScriptObject
{
    US_DECLARE_SCRIPT_CLASS(USScheme)
    int32_t getProperty(uint8_t id, FVariant& value) override;
    int32_t setProperty(uint8_t, const FVariant&) override { return 1; }
    int32_t invokeMethod(uint8_t id, void* arguments) override;
};

// "skin": the skin's bitmaps as Bitmap objects, the same object for a name
// until the skin changes.
class USSkin : public FScriptObject, public ISkinDependent
{
    US_DECLARE_SCRIPT_CLASS(USSkin)
    USSkin() = default;
    // An unregistered copy with an empty list.
    USSkin(const USSkin& other);
    ~USSkin() override;
    int32_t invokeMethod(uint8_t id, void* arguments) override;
    // The skin changed: the objects handed out before stay with their holders.
    void skinChanged() override;

private:
    std::map<std::string, FScriptObject*> bitmaps;
};

// "alert": a note alert.
class USAlert : public FScriptObject
{
    US_DECLARE_SCRIPT_CLASS(USAlert)
    int32_t invokeMethod(uint8_t id, void* arguments) override;
};

// "console": writes to the context's console, deferred.
class USConsole : public FScriptObject
{
    US_DECLARE_SCRIPT_CLASS(USConsole)
    explicit USConsole(UIScriptContext* context = nullptr)
        : context(context)
    {
    }
    int32_t invokeMethod(uint8_t id, void* arguments) override;

private:
    UIScriptContext* context;
};

// "theApp": the application's name and version, and its commands.
class USApplication : public FScriptObject
{
    US_DECLARE_SCRIPT_CLASS(USApplication)
    int32_t getProperty(uint8_t id, FVariant& value) override;
    int32_t setProperty(uint8_t, const FVariant&) override { return 1; }
    int32_t invokeMethod(uint8_t id, void* arguments) override;
};

// Bitmap (width, height, depth).
class USBitmap : public FScriptObject
{
    US_DECLARE_SCRIPT_CLASS(USBitmap)
    // Takes a reference to the bitmap.
    explicit USBitmap(UBitmap* bitmap = nullptr);
    USBitmap(const USBitmap& other);
    ~USBitmap() override;
    int32_t getProperty(uint8_t id, FVariant& value) override;
    int32_t setProperty(uint8_t, const FVariant&) override { return 1; }
    int32_t invokeMethod(uint8_t id, void* arguments) override;
    UBitmap* getBitmap() const { return bitmap; }

private:
    UBitmap* bitmap;
};

// Rect (), (width, height) or (left, top, right, bottom).
class USRect : public FScriptObject
{
    US_DECLARE_SCRIPT_CLASS(USRect)
    USRect() = default;
    explicit USRect(const URect& r)
        : rect(r)
    {
    }
    int32_t getProperty(uint8_t id, FVariant& value) override;
    int32_t setProperty(uint8_t id, const FVariant& value) override;
    int32_t invokeMethod(uint8_t id, void* arguments) override;

    URect rect;
};

// Timer (period, onTimer): calls onTimer every period until it answers
// anything but a non-zero integer, "kill" or the object goes.
class USTimer : public FScriptObject
{
    US_DECLARE_SCRIPT_CLASS(USTimer)
    explicit USTimer(IScriptEngineContext* context = nullptr);
    USTimer(const USTimer& other);
    ~USTimer() override;
    int32_t getProperty(uint8_t id, FVariant& value) override;
    int32_t setProperty(uint8_t id, const FVariant& value) override;
    int32_t invokeMethod(uint8_t id, void* arguments) override;
    int32_t receiveMessage(FMessage* message) override;

    static constexpr const char* kNotAssigned = "Timer::onTimer not assigned!";
    // Stops every running timer (the UI script context goes).
    static void stopAll();
    bool isRunning() const { return timer != nullptr; }
    uint32_t getPeriod() const { return period; }

private:
    void setHandler(int32_t handle);
    void stop();

    IScriptEngineContext* context;
    uint32_t period = 100;
    int32_t onTimer = 0;
    UTimer* timer = nullptr;
};
