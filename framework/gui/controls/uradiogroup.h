#pragma once
#include "framework/core/fcontroller.h"
#include "framework/gui/controls/ucontrol.h"

#include <cstdint>
#include <functional>
#include <vector>

class UBitmap;
class UStringListValue;

// Two-state values that behave like radio buttons, without views: switching
// a member on switches the others off and moves the index; setting the index
// switches its member on. Skin controls find the index by "index" and the
// members by their position ("0", "1", ...). Main thread.
class URadioValueGroup : public CmObject, public IController
{
public:
    static constexpr int32_t kIndexTag = 100;

    URadioValueGroup();
    URadioValueGroup(const URadioValueGroup& other);
    ~URadioValueGroup() override;

    // Takes a reference; a null or empty name lists the member by position.
    UValue* addValue(UValue* value, const char* name);
    UStringListValue* getIndex() const { return index; }
    int32_t getMemberCount() const { return int32_t(members.size()); }
    UValue* getMember(int32_t position) const;

    virtual UValue* findValueByName(const char* name);
    CmObject* findValue(const char* name) override;
    void update(CmObject* sender, int32_t message) override;

    CM_DECLARE_CLASS(URadioValueGroup, CmObject)

private:
    std::vector<UValue*> members;
    UStringListValue* index = nullptr;
};

// A control whose value is the index and whose subviews' values are the
// members: every control added becomes one. A free index (no target) learns
// from its buttons; a bound one decides for them.
class URadioGroup : public UControl
{
public:
    // The index does not grow as controls are added; it is fitted on attach.
    static constexpr int32_t kRespectValue = 0x1;

    URadioGroup();
    URadioGroup(const FTypes::Rect& frame, const char* name, UValue* value, int32_t style);
    URadioGroup(const URadioGroup& other);
    ~URadioGroup() override;

    int32_t getMemberCount() const { return int32_t(members.size()); }
    UValue* getMember(int32_t position) const;

    bool addView(UView* view) override;
    void update(CmObject* sender, int32_t message) override;
    bool onAttach(UView* parent) override;

    CM_DECLARE_CLASS(URadioGroup, UControl)

private:
    int32_t findMember(const UValue* v) const;

    std::vector<UValue*> members;
    int32_t style = 0;
};

// One radio button per text of its string-list value, or one bitmap switch
// per picture when a lookup of pictures is given, stacked or side by side.
class URadioGroupControl : public UControl
{
public:
    enum : int32_t {
        kVertical = 0x100,
        kHorizontal = 0x200,
    };
    // The picture of choice i, or null. The skin's bitmap collections are
    // adapted to this by their builder.
    using BitmapLookup = std::function<UBitmap*(int32_t index)>;

    URadioGroupControl();
    URadioGroupControl(const FTypes::Rect& frame, int32_t orientation, UValue* value,
                       BitmapLookup bitmaps = nullptr);
    URadioGroupControl(const URadioGroupControl& other);
    ~URadioGroupControl() override;

    int32_t getOrientation() const { return orientation; }

    void update(CmObject* sender, int32_t message) override;

    static constexpr const char* staticClassName() { return "URadioGroupControl"; }
    const char* getClassName() const override { return "URadioGroupControl"; }
    bool isTypeOf(const char* name) const override { return cmNameEquals(name, "URadioGroupControl"); }
    // Its kind-of test skips the control base.
    bool isKindOf(const char* name) const override;
    FClassRegistry::FClassWrapper* getClass() const override { return &classInfo; }
    URadioGroupControl* clone() const override { return new URadioGroupControl(*this); }
    static FClassRegistry::FClassWrapper classInfo;

private:
    void buildButtons();

    int32_t orientation = kVertical;
    BitmapLookup bitmaps;
};
