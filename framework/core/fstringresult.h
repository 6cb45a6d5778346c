#pragma once
#include "framework/core/ftypesstring.h"
#include "framework/core/funknown.h"

#include <cstdint>

// Through which a component hands a text back to its caller.
class IStringResult : public FUnknown
{
public:
    virtual void setText(const char* text) = 0;

    static constexpr FUID iid { 0x550798BC, 0x872049DB, 0x84920A15, 0x3B50B7A8 };

protected:
    ~IStringResult() = default;
};

namespace FTypes {

// A reference-counted holder of one String behind IStringResult. Its count
// is not atomic: one holder belongs to one thread.
class StringResult : public IStringResult
{
public:
    StringResult() = default;
    StringResult(const StringResult&) = delete;
    StringResult& operator=(const StringResult&) = delete;

    // FUnknown's and IStringResult's ids only; the cast query is not served.
    int32_t queryInterface(const FUID& iid, void** obj) override;
    int32_t addRef() override;
    // Deletes the holder when the count reaches 0.
    int32_t release() override;
    void setText(const char* text) override;

    const String& getString() const { return string; }

private:
    virtual ~StringResult() = default;

    int32_t refCount = 1;
    String string;
};

} // namespace FTypes
