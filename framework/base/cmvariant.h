#pragma once
#include "framework/base/cmobject.h"

#include <cstdint>

struct FVariant;
namespace FTypes {
class String;
}

// One value of a small set of kinds: a 64-bit integer, a double, a text or an
// object, converted and compared across kinds on demand. A text or object is
// either borrowed (it must outlive the variant) or owned (freed or released
// with the variant). The value type of the expression evaluator, whose
// literals are texts and whose arithmetic is done in doubles.
// One thread at a time.
class CmVariant : public CmObject
{
public:
    // The type word: the low four bits give the kind, kOwned says that the
    // variant owns its text or object.
    enum : uint16_t {
        kEmpty = 0,
        kInteger = 1,
        kObject = 2,
        kDouble = 4,
        kText = 8,
        kKindMask = 0x0F,
        kOwned = 0x10,
    };

    CmVariant() = default;
    CmVariant(int32_t value);
    CmVariant(double value);
    // Borrows the text: the pointer is kept, not copied.
    CmVariant(const char* text);
    // As operator=: an owned copy of a text or a clone of an object.
    CmVariant(const CmVariant& other);
    ~CmVariant() override;

    // Frees what this variant owned, then takes the other's kind: a non-null
    // text is duplicated and an object cloned, both owned; anything else is
    // copied unowned.
    CmVariant& operator=(const CmVariant& other);

    // Frees an owned text, releases an owned object, and becomes empty.
    void clear();
    // With copy and a non-null text an owned duplicate, else the borrowed pointer.
    void setText(const char* text, bool copy);
    // A borrowed non-null text becomes an owned duplicate.
    void makeOwnCopy();
    // Sets or clears only the owned bit; on a number it has no effect.
    void setOwned(bool owned);
    // A CmObject behind the interface is held unowned without a reference;
    // any other interface is held through a new owned CmDelegatingUnknown
    // that adds one reference to it. Null gives a null object.
    void setInterface(FUnknown* unknown);
    void setInt64(int64_t value);

    uint16_t getType() const { return type; }
    uint16_t getKind() const { return type & kKindMask; }
    bool isEmpty() const { return type == kEmpty; }
    bool isText() const { return getKind() == kText; }
    bool isOwned() const { return (type & kOwned) != 0; }
    // The text of a text variant (may be null); null for other kinds.
    const char* getText() const { return isText() ? value.text : nullptr; }
    // The object of an object variant (may be null); null for other kinds.
    CmObject* getObject() const { return getKind() == kObject ? value.object : nullptr; }
    // The held object when it is of the named kind, else null.
    CmObject* getObject(const char* className) const;

    // Texts are read with "%lld" or "%lf"; what does not read counts as 0.
    int64_t toInt64() const;
    double toDouble() const;
    // Replaces the string by the value's text; false, the string unchanged,
    // for the empty variant, a null object and objects that are neither
    // strings nor times.
    bool toString(FTypes::String& string) const;

    bool equals(const CmVariant& other) const;
    // Negative, 0 or positive.
    int32_t compareValue(const CmVariant& other) const;

    bool isEqual(const CmObject* other) const override;
    int32_t compare(const CmObject* other) const override;
    // "type", then "fValue", "str", "obj" or "lValue" by kind. The text is
    // stored by reference: write the list out before the variant changes.
    bool storeAttributes(FAttributes& list) const override;
    bool loadAttributes(FAttributes& list) override;

    // Texts and objects are lent to the record, never handed over.
    FVariant toFVariant() const;
    void copyToFVariant(FVariant& record) const;
    void fromFVariant(const FVariant& record);

    // Arithmetic gives doubles, comparisons and logic integers 0 or 1.
    CmVariant operator+(const CmVariant& right) const;
    CmVariant operator-(const CmVariant& right) const;
    CmVariant operator*(const CmVariant& right) const;
    // 0 when the right side is exactly 0.
    CmVariant operator/(const CmVariant& right) const;
    CmVariant operator>(const CmVariant& right) const;
    CmVariant operator<(const CmVariant& right) const;
    CmVariant operator==(const CmVariant& right) const;
    CmVariant operator!=(const CmVariant& right) const;
    CmVariant operator&&(const CmVariant& right) const;
    CmVariant operator||(const CmVariant& right) const;

    CM_DECLARE_CLASS(CmVariant, CmObject)

    uint16_t type = kEmpty;
    union Value {
        int64_t integer;
        double number;
        char* text;
        CmObject* object;
    } value { 0 };
};
