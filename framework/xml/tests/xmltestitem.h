#pragma once
#include "framework/base/cmobject.h"
#include "framework/files/fmemorystream.h"
#include "framework/xml/fattributes.h"

#include <cstddef>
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

// An item that, while slotted is set, is made in one fixed place whenever that
// place is free, as a heap hands a freed object's place to the next object of
// its size.
class XmlTestSlotItem : public XmlTestItem
{
public:
    using XmlTestItem::XmlTestItem;

    static void* operator new(size_t size)
    {
        if (slotted && !slotBusy && size <= sizeof(slot)) {
            slotBusy = true;
            return slot;
        }
        return ::operator new(size);
    }
    static void operator delete(void* p)
    {
        if (p == slot)
            slotBusy = false;
        else
            ::operator delete(p);
    }
    static inline bool slotted = false;
    static inline bool slotBusy = false;
    alignas(std::max_align_t) static inline unsigned char slot[sizeof(XmlTestItem) + 64];

    CM_DECLARE_CLASS(XmlTestSlotItem, XmlTestItem)
};

// An object that stores a child made for the occasion: the child goes with
// the list it was stored in.
class XmlTestParent : public CmObject
{
public:
    XmlTestParent(int64_t v = 0)
        : value(v)
    {
    }

    bool storeAttributes(FAttributes& list) const override
    {
        list.setIntAttribute("v", value);
        list.setObject("child", new XmlTestSlotItem(value * 10), FAttributes::kOwned);
        return true;
    }
    bool loadAttributes(FAttributes& list) override
    {
        list.readInt64("v", value);
        CmObject* child = list.takeObject("child", "XmlTestItem");
        childValue = child ? static_cast<XmlTestItem*>(child)->value : -1;
        if (child)
            child->decRef();
        return true;
    }

    int64_t value;
    int64_t childValue = -1;

    CM_DECLARE_CLASS(XmlTestParent, CmObject)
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
