#pragma once
#include "framework/core/funknown.h"

#include <cstdint>

class CmObject;

// The public faces of a value, through which components reach it by id
// without knowing its class. A query for any of the three ids answers the
// value's IValue2 face. The value's class operations of the same names
// implement them, so a subclass that overrides one changes the face too.
class IParameter : public FUnknown
{
public:
    // The text form, cut to 127 characters and always terminated.
    virtual void toText(char text128[128]) const = 0;
    virtual void fromString(const char* text) = 0;
    virtual int32_t getValue() const = 0;
    virtual void setValueNotify(int32_t value) = 0;
    virtual int32_t getMin() const = 0;
    virtual int32_t getMax() const = 0;
    // A plug-in controller hears of the value's edits under the tag.
    virtual int32_t setPlugTarget(FUnknown* controller, int32_t tag) = 0;

    static constexpr FUID iid { 0x5220E2C6, 0x4521450E, 0xAF2381AF, 0x28BD2208 };

protected:
    ~IParameter() = default;
};

class IValue : public IParameter
{
public:
    // 0 plain, 1 integer, 2 float, 3 text.
    virtual int32_t getValueType() const = 0;
    virtual int32_t getTag() const = 0;
    virtual void enableNotify(bool on) = 0;
    virtual void setEnabled(bool state) = 0;
    virtual bool isEnabled() const = 0;
    // Begins (true) or ends (false) one edit gesture.
    virtual void edit(bool begin) = 0;
    virtual bool isEditing() const = 0;
    // With a buffer and a size, at most size - 1 characters and a terminator;
    // with a buffer alone, the whole text; with a size alone, the size needed.
    virtual void toCString(char* text, int32_t* size) const = 0;
    // Without telling the target unless tellTarget is set.
    virtual void fromStringSilently(const char* text, bool tellTarget) = 0;
    virtual void setValueNotify(int32_t value, bool notify) = 0;
    using IParameter::setValueNotify;
    virtual void setMin(int32_t minimum) = 0;
    virtual void setMax(int32_t maximum) = 0;
    virtual float getValueFloat() const = 0;
    virtual void setValueFloat(float value, bool notify) = 0;
    virtual float getMinFloat() const = 0;
    virtual float getMaxFloat() const = 0;
    virtual void setMinFloat(float minimum) = 0;
    virtual void setMaxFloat(float maximum) = 0;
    virtual float getNormalized() const = 0;
    virtual void setNormalizedNotify(float position, bool notify) = 0;

    static constexpr FUID iid { 0x7996D80C, 0x0C444221, 0xBD9EA6D8, 0x79F33A3E };

protected:
    ~IValue() = default;
};

class IValue2 : public IValue
{
public:
    // The object told of edits, or null; no reference added.
    virtual CmObject* getTarget() const = 0;
    virtual bool resetToDefault() = 0;
    virtual bool setDefaultFloat(float value) = 0;
    // False when the value has no default.
    virtual bool getDefaultFloat(float& value) const = 0;
    // 1 edit bracket, 2, 4 and 8 the option bits.
    virtual bool hasOption(int32_t kind) const = 0;
    virtual void setOption(int32_t kind, bool state) = 0;

    static constexpr FUID iid { 0x0466B780, 0xA08611D5, 0xBECC00A0, 0xC9A636BC };

protected:
    ~IValue2() = default;
};

// The decimals of a float value's text form.
class IFloatValue : public FUnknown
{
public:
    virtual void setDecimals(int32_t decimals) = 0;
    virtual int32_t getDecimals() const = 0;

    static constexpr FUID iid { 0x86F79E00, 0x9B904F30, 0xAA215FA9, 0xFE4724BE };

protected:
    ~IFloatValue() = default;
};

// A scale between a value and its normalized position, supplied by whoever
// owns the scale.
class IValueTransform : public FUnknown
{
public:
    virtual float toNormalized(float value) = 0;
    virtual float fromNormalized(float position) = 0;

protected:
    ~IValueTransform() = default;
};

// A value whose normalized position goes through an exchangeable transform.
class IValueTransformTarget : public FUnknown
{
public:
    // No reference added.
    virtual IValueTransform* getTransform() const = 0;
    virtual void setTransform(IValueTransform* transform) = 0;

    static constexpr FUID iid { 0xACA107D0, 0xC45E49F8, 0xA7D3B51B, 0xAB303194 };

protected:
    ~IValueTransformTarget() = default;
};

// The face by which components fill a value whose states are texts.
class IStringList : public FUnknown
{
public:
    virtual void addString(const char* text) = 0;
    // A null-terminated array; nothing for a null array.
    virtual void addStrings(const char* const* texts) = 0;
    virtual bool setString(int32_t index, const char* text) = 0;
    // Null when there is no entry at the index.
    virtual const char* getString(int32_t index) const = 0;
    virtual void removeAll() = 0;
    virtual bool removeString(int32_t index) = 0;
    virtual int32_t getCount() const = 0;
    virtual bool contains(const char* text) const = 0;

    static constexpr FUID iid { 0xDF8E5839, 0x0F8549C9, 0x90CF0650, 0x359F5176 };

protected:
    ~IStringList() = default;
};

// The public value interface of a framework object, with a reference for the
// caller: the value face of the wrapper the host classes give for the object's
// class, else the object's own IValue2 face; null when it has neither.
IValue* getValueInterface(CmObject* object);

// A plug-in component's controller, told of the edits of the values it is attached to.
class IPlugController : public FUnknown
{
public:
    // The value of that name, borrowed: 0, or 1 and null.
    virtual int32_t getValue(const char* name, IValue** value) = 0;
    virtual int32_t valueChanged(IValue* value, int32_t tag) = 0;

    static constexpr FUID iid { 0x0466B781, 0xA08611D5, 0xBECC00A0, 0xC9A636BC };

protected:
    ~IPlugController() = default;
};

// Offered by a controller that groups the steps of one edit gesture.
class IValueEditHandler : public FUnknown
{
public:
    virtual int32_t beginEdit(IValue* value) = 0;
    virtual int32_t endEdit(IValue* value) = 0;

    static constexpr FUID iid { 0xFD4E5827, 0xC8984306, 0xB49DF0B7, 0x8A80AF22 };

protected:
    ~IValueEditHandler() = default;
};
