#pragma once
#include "framework/base/cmlinkedlist.h"
#include "framework/core/ftypesstring.h"
#include "framework/gui/values/uintvalue.h"

#include <cstdint>

class CmContainer;

// A text value: its value is 1 while the text is not empty. Main thread.
class UStringValue : public UValue
{
public:
    explicit UStringValue(const char* text = nullptr);
    UStringValue(const UStringValue& other) = default;

    // The text; load tells the target, loadAttributes does not.
    bool load(FArchive& archive) override;
    bool store(FArchive& archive) const override;
    // "String".
    bool storeAttributes(FAttributes& list) const override;
    // Answers whether "String" was present; announces a change either way.
    bool loadAttributes(FAttributes& list) override;

    int32_t getValue() const override { return text.isEmpty() ? 0 : 1; }
    // Another text value's text; the target is told in every case.
    void setFrom(UValue* other) override;
    // A copy of the text.
    void toString(FTypes::String& out) const override;
    // Stores the text, announcing a change only when it differs; tells the
    // target in every case.
    void fromString(const char* newText) override;
    int32_t getValueType() const override { return 3; }

    virtual const FTypes::String& getString() const { return text; }
    // As fromString, without telling the target.
    void setText(const char* newText);
    UStringValue& operator=(const char* newText)
    {
        setText(newText);
        return *this;
    }
    // As setText, then tells the target in every case.
    void setTextNotify(const char* newText);

    CM_DECLARE_CLASS(UStringValue, UValue)

protected:
    FTypes::String text;
};

// An integer value whose states are the entries of a list of texts: the value
// is the index of the chosen entry. After any addition the range is 0 to
// count - 1; empty, the value and range are -1. The list owns its entries
// and copies every text handed in. Main thread.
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

    // The texts, appended to those present; the chosen index is not stored.
    bool load(FArchive& archive) override;
    bool store(FArchive& archive) const override;
    // "Value", "Min", "Max" and the entries as "Strings".
    bool storeAttributes(FAttributes& list) const override;
    bool loadAttributes(FAttributes& list) override;

    // Appends a copy of the text; on an empty list it becomes the chosen one.
    void addString(const char* newText) override;
    // Inserts before the first entry that compares greater (equal texts stay
    // before the new one).
    virtual void addStringSorted(const char* newText);
    void addStrings(const char* const* texts) override;
    // False outside the list; announces a change when the text differs.
    bool setString(int32_t index, const char* newText) override;
    // Inserts at the head; the chosen text stays chosen.
    virtual void prependString(const char* newText);
    // At 0 to count; false beyond, keeping nothing.
    virtual bool insertString(int32_t index, const char* newText);
    // Back to value and range -1.
    void removeAll() override;
    // False when there is no entry at the index; a chosen index beyond the
    // new end moves to the new last entry.
    bool removeString(int32_t index) override;
    int32_t getCount() const override { return strings.getCount(); }
    // The entry's text; null when there is no entry at the index.
    const char* getString(int32_t index) const override;
    bool contains(const char* t) const override { return indexOf(t) >= 0; }

    // The position of the first entry equal to the text, or -1.
    int32_t indexOf(const char* text) const;
    // As fromString, sending nothing when the entry is already chosen.
    void selectString(const char* text);
    // Adds every entry to the container.
    void addStringsTo(CmContainer& container) const;

    // The chosen entry's text, or the empty text.
    void toString(FTypes::String& out) const override;
    // Chooses the first entry equal to the text and tells the target; a text
    // that matches none changes nothing.
    void fromString(const char* text) override;

    CM_DECLARE_CLASS(UStringListValue, UIntDefValue)

protected:
    // The range after an addition: 0 to count - 1, then a change notice.
    void afterAddition();

    CmLinkedList strings;
};

// A list value that keeps the most recently added texts first, at most
// maxRecent of them. Main thread.
class URecentStringListValue : public UStringListValue
{
public:
    explicit URecentStringListValue(int32_t maxRecent = 5);
    URecentStringListValue(const URecentStringListValue& other) = default;

    // The text moves to (or enters at) the head; at the limit the oldest goes.
    void addString(const char* newText) override;
    // Adds "Max Recent".
    bool storeAttributes(FAttributes& list) const override;
    // Reads "Max Recent" when present; trims nothing.
    bool loadAttributes(FAttributes& list) override;
    // Drops entries from the end until at most n remain; no notice.
    void setMaxRecent(int32_t n);
    int32_t getMaxRecent() const { return maxRecent; }

    CM_DECLARE_CLASS(URecentStringListValue, UStringListValue)

private:
    int32_t maxRecent;
};
