#pragma once
#include "framework/base/cmobject.h"
#include "framework/base/fstring.h"

#include <cstdint>

class CmContainer;

// A text that lives in containers and archives: a reference-counted CmObject
// that is also an FString. Equal and ordered by FTypes::String::compare in
// mode 0 (the global case flag); hashed by hashStringKey, which folds ASCII
// case while the flag is clear, so texts equal without regard to case hash
// equal. Created with count 1. One thread at a time.
class CmString : public CmObject, public FString
{
public:
    CmString() = default;
    // len < 0: up to the terminating zero; a null text gives an empty string.
    CmString(const char* text, int32_t len = -1)
        : FString(text, len)
    {
    }
    // The first len characters of another string; len < 0: all.
    CmString(const FTypes::String& other, int32_t len = -1)
        : FString(other, len)
    {
    }
    CmString(int32_t count, char c)
        : FString(count, c)
    {
    }
    // A text range as FTypes::String::getRange gives it; a negative length
    // means up to the terminating zero.
    explicit CmString(const ConstString& range)
        : FString(range.text, range.length)
    {
    }
    // A copy of the text with a count of its own.
    CmString(const CmString& other)
        : CmObject(other)
        , FString(other)
    {
    }
    ~CmString() override = default;

    CmString& operator=(const CmString& other)
    {
        assign(other);
        return *this;
    }
    CmString& operator=(const char* text)
    {
        assign(text);
        return *this;
    }
    using FString::compare;

    bool isEqual(const CmObject* other) const override;
    int32_t compare(const CmObject* other) const override;
    uint32_t hash(uint32_t size) const override;
    bool load(FArchive& archive) override;
    bool store(FArchive& archive) const override;
    // The text as the member "s"; the list keeps its own copy.
    bool storeAttributes(FAttributes& list) const override;
    bool loadAttributes(FAttributes& list) override;

    // Adds a new CmString for each non-empty piece of text between separators
    // (trimmed when asked) to the destination, whose ownership mode becomes 1.
    // Answers the destination's element count.
    static int32_t split(const char* text, CmContainer& destination, char separator, bool trim);

    CM_DECLARE_CLASS(CmString, CmObject)
};

// A CmString with an integer free for its owner's use (list views keep the
// row there). The id takes no part in equality, order, hash or storage, and
// the class is archived as CmString.
class CmStringWithId : public CmString
{
public:
    using CmString::CmString;
    CmStringWithId() = default;
    CmStringWithId(const CmStringWithId&) = default;

    int32_t id = 0;

    CM_DECLARE_CLASS_UNREGISTERED(CmStringWithId, CmString)
};

// A lookup key over a borrowed text: hashed containers of CmString keys can
// be searched without copying the text. The text is never copied or freed and
// must outlive the key; the key's text must never be changed (no assign,
// append or load). A clone owns a copy of the text.
class CmTmpString : public CmString
{
public:
    explicit CmTmpString(const char* text)
    {
        buffer = const_cast<char*>(text);
    }
    CmTmpString(const CmTmpString& other)
        : CmString(other)
        , ownsText(true)
    {
    }
    CmTmpString& operator=(const CmTmpString&) = delete;
    ~CmTmpString() override
    {
        if (!ownsText)
            buffer = nullptr;
    }

    CM_DECLARE_CLASS_UNREGISTERED(CmTmpString, CmString)

    bool ownsText = false;
};
