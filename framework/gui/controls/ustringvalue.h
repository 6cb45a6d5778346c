#pragma once
#include "framework/base/cmlinkedlist.h"
#include "framework/core/ftypesstring.h"
#include "framework/gui/controls/uintvalue.h"

#include <cstdint>

// The face by which components reach a value whose states are texts.
class IStringList : public FUnknown
{
public:
    static constexpr FUID iid { 0xDF8E5839, 0x0F8549C9, 0x90CF0650, 0x359F5176 };

protected:
    ~IStringList() = default;
};

// A text value: its value is 1 while the text is not empty. Main thread.
class UStringValue : public UValue
{
public:
    explicit UStringValue(const char* text = nullptr);
    UStringValue(const UStringValue& other) = default;

    int32_t getValue() const override { return text.isEmpty() ? 0 : 1; }
    // A copy of the text.
    void toString(FTypes::String& out) const override;
    // Stores the text, announcing changed(kChanged) only when it differs;
    // tells the target in every case.
    void fromString(const char* newText) override;

    virtual const FTypes::String& getString() const { return text; }
    // As fromString, without telling the target.
    void setText(const char* newText);

    CM_DECLARE_CLASS(UStringValue, UValue)

protected:
    FTypes::String text;
};

// An integer value whose states are the entries of a list of texts: the value
// is the index of the chosen entry. Empty, its value and range are -1. The
// list owns its entries. Main thread.
class UStringListValue : public UIntDefValue, public IStringList
{
public:
    // The texts of a null-terminated array, or none; the first one is chosen.
    explicit UStringListValue(const char* const* texts = nullptr);
    // Copies every entry.
    UStringListValue(const UStringListValue& other);
    ~UStringListValue() override;

    // Also answers the IStringList id with that face.
    int32_t queryInterface(const FUID& iid, void** obj) override;
    int32_t addRef() override { return CmObject::addRef(); }
    int32_t release() override { return CmObject::release(); }

    // Appends a copy of the text; the range becomes 0 to count - 1, so the
    // first text appended becomes the chosen one. Announces changed(kChanged).
    virtual void appendString(const char* newText);
    virtual int32_t getCount() const { return strings.getCount(); }
    // The entry's text; null when there is no entry at the index.
    virtual const char* getString(int32_t index) const;
    // The position of the first entry equal to the text, or -1.
    int32_t indexOf(const char* text) const;

    // The chosen entry's text, or the empty text.
    void toString(FTypes::String& out) const override;
    // Chooses the first entry equal to the text and tells the target; a text
    // that matches none changes nothing.
    void fromString(const char* text) override;

    CM_DECLARE_CLASS(UStringListValue, UIntDefValue)

protected:
    CmLinkedList strings;
};
