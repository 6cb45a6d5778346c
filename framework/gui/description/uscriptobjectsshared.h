#pragma once
#include "framework/core/fscriptobject.h"

#include <cstdint>

// What opens every script class: the object's identity and copy, and its
// script class descriptor (defined with the class). Leaves public access.
#define US_DECLARE_SCRIPT_CLASS(Name)                                                                                  \
    CM_DECLARE_CLASS_UNREGISTERED(Name, FScriptObject)                                                             \
public:                                                                                                            \
    static const FScriptClassInfo classInfo;                                                                       \
    const void* getClassInfo() override { return &classInfo; }

// Colours cross as 0x00BBGGRR, the high byte of each 16-bit channel.
int32_t packScriptColor(uint16_t red, uint16_t green, uint16_t blue);

// How the script classes read their calls' arguments and hand back results.
namespace scriptobjects {

inline constexpr FScriptPropertyInfo kNoProperties[] = { { 128, "", 0 } };

inline FScriptCall* callOf(void* arguments)
{
    return static_cast<FScriptCall*>(arguments);
}

// A numeric argument as a 32-bit integer: integers as they are, doubles
// truncated; anything else (or a missing one) is 0.
int32_t intArgument(const FScriptCall& call, int32_t index);
const char* textArgument(const FScriptCall& call, int32_t index);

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

void setText(FScriptValue& out, const char* text);

} // namespace scriptobjects
