#pragma once
#include "framework/base/fstring.h"
#include "framework/gui/lists/usegmentedvaluebox.h"
#include "framework/gui/lists/utextdisplay.h"
#include "framework/gui/lists/utextedit.h"

#include <cstdint>

class URationalValue;

// A fraction shown as "n/d" with an edit field between two arrow boxes that
// step its numerator (left) and denominator (right).
class URationalValueBox : public UTextDisplay
{
public:
    enum : int32_t {
        kNumeratorTag = 6,
        kDenominatorTag = 7,
    };
    // Makes an arrow box over a value; the up/down box of the controls.
    using ArrowBoxMaker = UView* (*)(const FTypes::Rect& frame, int32_t style, UValue* value);

    // A null value becomes a new rational value the box alone holds.
    URationalValueBox(const FTypes::Rect& frame, int32_t style, const char* title, UValue* value);
    URationalValueBox();
    ~URationalValueBox() override;

    static void setArrowBoxMaker(ArrowBoxMaker maker) { arrowBoxMaker = maker; }

    void update(CmObject* sender, int32_t message) override;
    bool draw(const FTypes::Rect&) override { return true; }
    bool redrawRect(const FTypes::Rect&) override { return true; }
    bool isValueEditor() const override { return true; }
    bool offersValue() const override { return true; }
    void setFont(const UFont& font) override;
    void setJustification(int32_t bits) override;
    void setBrush(const UBrush& brush) override;
    void setStyle(int32_t bits) override;

    UTextEdit* getEditField() const { return edit; }
    // The values the left and right arrow boxes step.
    UValue* getNumeratorValue() const { return numerator; }
    UValue* getDenominatorValue() const { return denominator; }
    UView* getLeftBox() const { return leftBox; }
    UView* getRightBox() const { return rightBox; }

    CM_DECLARE_CLASS(URationalValueBox, UTextDisplay)

private:
    URationalValue* getRational() const;

    UTextEdit* edit = nullptr;
    UView* leftBox = nullptr;
    UView* rightBox = nullptr;
    UValue* numerator = nullptr;
    UValue* denominator = nullptr;

    static inline ArrowBoxMaker arrowBoxMaker = nullptr;
};
