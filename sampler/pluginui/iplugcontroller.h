#pragma once
#include "framework/core/funknown.h"
#include "framework/core/ivalue.h"
#include "sampler/pluginui/iplugview.h"

#include <cstdint>

class IAttributes;

// What a component's values and controllers may offer the toolkit's views
// built for them. All optional: the bridge asks for each and releases it
// after use. Texts are NUL-terminated; "out" arguments are written by the
// callee; results 0 done, 1 false or not found, 4 refused.

// A component value that keeps its own list of controllers to tell of changes.
class IPlugValueLink : public FUnknown
{
public:
    virtual int32_t addController(IPlugController* controller) = 0;
    virtual int32_t removeController(IPlugController* controller) = 0;

    static constexpr FUID iid { 0x6A1937C8, 0x5B9B4C5F, 0xBAA6082C, 0xEEAB330F };

protected:
    ~IPlugValueLink() = default;
};

// Flags of a component value; flag 1 is whether it sends change notices.
class IPlugValueFlags : public FUnknown
{
public:
    enum : int32_t { kNotifyFlag = 1 };

    virtual int32_t getValueFlags() = 0;
    virtual bool hasValueFlag(int32_t flag) = 0;
    virtual int32_t setValueFlag(int32_t flag, bool state) = 0;

    static constexpr FUID iid { 0xAF872C18, 0x62314AFF, 0xB5865060, 0x90323835 };

protected:
    ~IPlugValueFlags() = default;
};

class ICommandHandler : public FUnknown
{
public:
    // 0 handled (when checking: available), 4 known but refused, else not handled.
    virtual int32_t interpretCommand(const char* category, const char* name, bool checkOnly) = 0;

    static constexpr FUID iid { 0x9FC17BEB, 0x3A514077, 0xA25A7726, 0xD3D3D711 };

protected:
    ~ICommandHandler() = default;
};

class IApplyHandler : public FUnknown
{
public:
    // 4 refuses, anything else accepts.
    virtual int32_t apply() = 0;

    static constexpr FUID iid { 0x4E1CA221, 0x835F4145, 0xAA605EE8, 0x1C07BE14 };

protected:
    ~IApplyHandler() = default;
};

class IConditionHandler : public FUnknown
{
public:
    // 0 when the term holds.
    virtual int32_t testCondition(const char* term) = 0;

    static constexpr FUID iid { 0x4C9BD1A4, 0x68FB4D77, 0x8DEDCCF9, 0x4F01415D };

protected:
    ~IConditionHandler() = default;
};

// One skin node, lent to a component's view factory for one call.
class IViewNode : public FUnknown
{
public:
    virtual const char* getName() = 0;
    virtual const char* getTitle() = 0;
    virtual const char* getTooltip() = 0;
    // The raw text, null when absent.
    virtual const char* getAttribute(const char* name) = 0;
    // "#" and hexadecimal digits, or decimal; the default when absent or unreadable.
    virtual int32_t getAttributeInt(const char* name, int32_t defaultValue) = 0;
    virtual int32_t countProperties() = 0;
    // Null out of range.
    virtual const char* getPropertyName(int32_t index) = 0;
    virtual const char* getPropertyValue(int32_t index) = 0;
    // The value of the first property of that name, null when none.
    virtual const char* findProperty(const char* name) = 0;

    static constexpr FUID iid { 0xCE305C6E, 0xBE1E4179, 0xA81FD2A3, 0xC87F983B };

protected:
    ~IViewNode() = default;
};

class IPlugViewFactory : public FUnknown
{
public:
    // The new view (with a reference for the caller) or null.
    virtual int32_t createPlugView(const char* name, const ViewRect* rect, IPlugView** view) = 0;
    virtual int32_t testCondition(const char* term) = 0;

    static constexpr FUID iid { 0x5DB44BA4, 0xF1F741D5, 0xBD3121B9, 0x58BA994B };

protected:
    ~IPlugViewFactory() = default;
};

class IPlugViewFactory2 : public FUnknown
{
public:
    // On entry the object holds the node's IViewNode (borrowed); on return the
    // object made (a reference for the caller), or null.
    virtual int32_t createPlugView(const char* name, const ViewRect* rect, FUnknown** object) = 0;

    static constexpr FUID iid { 0x53D29FE8, 0xED00400B, 0x9E6D4DD8, 0x0444B116 };

protected:
    ~IPlugViewFactory2() = default;
};

class IPlugSubControllers : public FUnknown
{
public:
    // Borrowed.
    virtual int32_t getSubController(const char* name, FUnknown** controller) = 0;

    static constexpr FUID iid { 0xE9E38A1D, 0xBFA84FBF, 0xA35B5F00, 0x907B66E1 };

protected:
    ~IPlugSubControllers() = default;
};

class IPlugPersistent : public FUnknown
{
public:
    virtual int32_t getClassId(FUID* classId) = 0;
    virtual int32_t storeAttributes(IAttributes* list) = 0;
    virtual int32_t loadAttributes(IAttributes* list) = 0;

    static constexpr FUID iid { 0xBA1A4637, 0x3C9F46D0, 0xA65DBA0E, 0xB85DA829 };

protected:
    ~IPlugPersistent() = default;
};
