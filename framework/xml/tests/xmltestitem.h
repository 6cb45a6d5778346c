#pragma once
#include "framework/base/cmobject.h"
#include "framework/files/fmemorystream.h"
#include "framework/xml/fattributes.h"

#include <string>

// A registered object that stores one integer and an optional text, counts
// its living instances and can refuse to store or load itself.
class XmlTestItem : public CmObject
{
public:
    XmlTestItem(int64_t v = 0)
        : value(v)
    {
        ++alive;
    }
    XmlTestItem(const XmlTestItem& other)
        : CmObject(other)
        , value(other.value)
        , text(other.text)
    {
        ++alive;
    }
    ~XmlTestItem() override { --alive; }

    bool storeAttributes(FAttributes& list) const override
    {
        if (refuseStore)
            return false;
        list.setIntAttribute("v", value);
        if (!text.empty())
            list.setString("t", text.c_str(), true);
        return true;
    }
    bool loadAttributes(FAttributes& list) override
    {
        if (refuseLoad)
            return false;
        const char* t = list.getString("t");
        text = t ? t : "";
        return list.readInt64("v", value);
    }

    int64_t value;
    std::string text;
    static inline int alive = 0;
    static inline bool refuseStore = false;
    static inline bool refuseLoad = false;

    CM_DECLARE_CLASS(XmlTestItem, CmObject)
};

// The bytes of a memory stream as a string.
inline std::string streamBytes(const FMemoryStream& s)
{
    return std::string(s.getData() ? s.getData() : "", size_t(s.getSize()));
}

// A memory stream holding the bytes, positioned at the start; count 1.
inline FMemoryStream* streamOf(const std::string& bytes)
{
    auto* s = new FMemoryStream;
    if (!bytes.empty())
        s->writeRaw(bytes.data(), int64_t(bytes.size()));
    s->rewind();
    return s;
}
