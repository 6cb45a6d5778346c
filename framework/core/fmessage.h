#pragma once
#include "framework/base/cmobject.h"
#include "framework/base/fstring.h"
#include "framework/core/fattributeset.h"
#include "framework/core/funknown.h"

#include <cstdint>

// A named message with typed values, as components see it. Results follow
// the interface convention: 0 success, 1 false or missing.
class IMessage : public FUnknown
{
public:
    virtual bool isName(const char* name) = 0;
    // "" when the message has no name.
    virtual const char* getName() = 0;
    virtual int32_t setName(const char* name) = 0;
    virtual int32_t setInt(const char* name, int64_t value) = 0;
    // 1 and 0 when missing.
    virtual int32_t getInt(const char* name, int64_t& value) = 0;
    virtual int32_t setFloat(const char* name, double value) = 0;
    virtual int32_t getFloat(const char* name, double& value) = 0;
    // The text is copied.
    virtual int32_t setString(const char* name, const char* text) = 0;
    // Null when missing.
    virtual const char* getString(const char* name) = 0;

    static constexpr FUID iid { 0x9B3554AA, 0x04E94449, 0x9034D05B, 0x61F454F0 };

protected:
    ~IMessage() = default;
};

// A reference-counted named message with an attribute set; posted through
// the messenger or sent directly. Its binary form is its name as a text field
// followed by its attribute set. One thread at a time.
//
// Reading from bytes creates objects only of classes registered for
// messages (registerObjectClass): exactly those classes, not their
// subclasses. CmString is registered, since text values travel as CmStrings.
class FMessage : public CmObject, public IMessage
{
    CM_DECLARE_CLASS(FMessage, CmObject)
public:
    FMessage();
    explicit FMessage(const char* name);
    // Copies the name and every attribute not marked not-copied.
    FMessage(const FMessage& other);
    ~FMessage() override;

    int32_t queryInterface(const FUID& iid, void** obj) override;
    int32_t addRef() override { return CmObject::addRef(); }
    int32_t release() override { return CmObject::release(); }

    // By FTypes::String::compare in mode 0 (the process-wide case rule).
    bool isName(const char* name) override;
    const char* getName() override { return name.text(); }
    int32_t setName(const char* name) override;
    int32_t setInt(const char* name, int64_t value) override;
    int32_t getInt(const char* name, int64_t& value) override;
    int32_t setFloat(const char* name, double value) override;
    int32_t getFloat(const char* name, double& value) override;
    int32_t setString(const char* name, const char* text) override;
    const char* getString(const char* name) override;

    // 0 when missing; a text value is parsed, a double reads as 0.
    int64_t getInt(const char* name);
    // 0 when missing; a text value is parsed, an integer reads as 0.
    double getFloat(const char* name);

    // ownership 0 a plain pointer, 1 takes over the caller's reference, 2
    // adds one. A null object removes the attribute.
    bool setObject(const char* name, CmObject* object, int32_t ownership);
    // The object, or the CmObject behind an interface; no reference added.
    CmObject* getObject(const char* name);
    // An in-out text of a message sent directly: the receiver writes its
    // answer into the caller's string. Never stored; getString ignores it.
    bool setStringRef(const char* name, FString& string);
    FString* getStringRef(const char* name);
    bool hasAttribute(const char* name);
    bool removeAttribute(const char* name);

    FAttributeSet& getAttributes() { return attributes; }
    const FAttributeSet& getAttributes() const { return attributes; }

    bool store(FArchive& archive) const override;
    bool load(FArchive& archive) override;

    // The classes whose objects a message may create when it is read. Any
    // thread; normally called by units at start-up.
    static void registerObjectClass(const FClassRegistry::FClassWrapper* c);
    static bool isObjectClassRegistered(const FClassRegistry::FClassWrapper* c);

private:
    FString name;
    FAttributeSet attributes;
};
