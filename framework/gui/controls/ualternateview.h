#pragma once
#include "framework/gui/controls/ucontrol.h"

#include <cstdint>

// Shows the one subview its value selects, the first standing for the
// value's minimum; the others are hidden and disabled. It may take the size
// of the shown one and let its ancestors fit around it.
class UAlternateView : public UControl
{
public:
    enum : int32_t {
        kResizeToChild = 0x1,
        kResizeParents = 0x2,
        kAlwaysActive = 0x4,
        kLimitLast = 0x8,
    };

    UAlternateView() = default;
    UAlternateView(const FTypes::Rect& frame, UValue* value, int32_t style);
    UAlternateView(const UAlternateView& other) = default;

    int32_t getStyle() const { return style; }
    // The subview shown now, or null.
    UView* getShownAlternative() const;

    void update(CmObject* sender, int32_t message) override;
    // The wheel never changes the choice; other messages go to the subview
    // at the value's position.
    int32_t receiveMessage(FMessage* message) override;
    bool addView(UView* view) override;
    bool onAttach(UView* parent) override;
    bool isValueEditor() const override { return false; }

    // Answers only to its own name, "UView" and "CmObject".
    const char* getClassName() const override { return "UAlternateView"; }
    bool isTypeOf(const char* name) const override;
    bool isKindOf(const char* name) const override;
    FClassRegistry::FClassWrapper* getClass() const override { return &classInfo; }
    UAlternateView* clone() const override { return new UAlternateView(*this); }
    static FClassRegistry::FClassWrapper classInfo;

private:
    void select();
    static void fitToSubviews(UView* view);

    int32_t style = 0;
};
