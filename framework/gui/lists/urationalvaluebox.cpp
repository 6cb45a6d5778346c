#include "framework/gui/lists/urationalvaluebox.h"

#include "framework/core/fmessage.h"
#include "framework/gui/controls/upopupslider.h"
#include "framework/gui/controls/uupdownbox.h"
#include "framework/gui/draw/ucolor.h"
#include "framework/gui/draw/ukeycode.h"
#include "framework/gui/draw/utranslator.h"
#include "framework/gui/lists/uedittextcontrol.h"
#include "framework/gui/lists/uvaluebox.h"
#include "framework/gui/values/uintvalue.h"
#include "framework/gui/values/uspecialvalues.h"
#include "framework/gui/values/ustringvalue.h"
#include "framework/gui/values/uvalueproxy.h"
#include "framework/gui/views/udrawport.h"
#include "framework/gui/views/uinputstate.h"
#include "framework/gui/views/uscheme.h"
#include "framework/gui/views/uwindow.h"
#include "framework/gui/views/uwindowservices.h"
#include "platform/ui/ui.h"

#include <algorithm>
#include <cmath>
#include <cstring>

CM_IMPLEMENT_CLASS(URationalValueBox, UTextDisplay)

URationalValueBox::URationalValueBox(const FTypes::Rect& r, int32_t s, const char* title, UValue* v)
    : UTextDisplay(r, s, v ? v : static_cast<UValue*>(new URationalValue), title, -1)
{
    if (!v)
        value->release();
    const int32_t w = getWidth(), h = getHeight();
    const bool led = style & kLed;
    edit = new UTextEdit(led ? FTypes::Rect(7, 0, w - 7, h) : FTypes::Rect(9, 0, w - 9, h), style & ~kBorder,
                         value, title, 0);
    edit->setJustification(0);
    edit->setAttachment(0xF00);
    addView(edit);
    URationalValue* rational = getRational();
    auto* left = new UIntValue(0, 10000);
    auto* right = new UIntValue(1, 10000);
    left->setStepped(true);
    right->setStepped(true);
    left->setValue(rational ? rational->getNumerator() : 0);
    right->setValue(rational ? rational->getDenominator() : 1);
    left->setTarget(this, kNumeratorTag);
    right->setTarget(this, kDenominatorTag);
    numerator = left;
    denominator = right;
    {
        // The controls' up/down boxes unless a maker of another kind is installed.
        ArrowBoxMaker make = arrowBoxMaker ? arrowBoxMaker : [](const FTypes::Rect& frame, int32_t style, UValue* v) -> UView* {
            return new UUpDownBox(frame, style, v, nullptr);
        };
        const int32_t boxStyle = led ? UUpDownBox::kUpDown | UUpDownBox::kValueBoxLook : UUpDownBox::kUpDown;
        leftBox = make(led ? FTypes::Rect(0, 0, 7, h) : FTypes::Rect(0, 0, 10, h + 1), boxStyle, left);
        rightBox = make(led ? FTypes::Rect(w - 7, 0, w, h) : FTypes::Rect(w - 9, 0, w + 1, h + 1),
                                 boxStyle, right);
        if (leftBox) {
            leftBox->setAttachment(0xE00);
            addView(leftBox);
        }
        if (rightBox) {
            rightBox->setAttachment(0xB00);
            addView(rightBox);
        }
    }
    setFocusable(true);
}

URationalValueBox::URationalValueBox() = default;

URationalValueBox::~URationalValueBox()
{
    if (numerator)
        numerator->release();
    if (denominator)
        denominator->release();
}

URationalValue* URationalValueBox::getRational() const
{
    UValue* v = value;
    if (auto* proxy = cmCast<UValueProxy>(v))
        v = proxy->getProxiedValue();
    return cmCast<URationalValue>(v);
}

void URationalValueBox::update(CmObject* sender, int32_t message)
{
    URationalValue* rational = getRational();
    auto* v = cmCast<UValue>(sender);
    if (v && rational && (v == numerator || v == denominator) && message == kChanged) {
        if (v == numerator && v->getValue() != rational->getNumerator())
            rational->setRationalNotify(v->getValue(), rational->getDenominator());
        else if (v == denominator && v->getValue() != rational->getDenominator())
            rational->setRationalNotify(rational->getNumerator(), v->getValue());
        return;
    }
    if (rational && (sender == value || sender == rational) && message == kChanged) {
        UView::setEnabled(rational->isEnabled());
        if (rational->isEnabled()) {
            numerator->setValue(rational->getNumerator());
            denominator->setValue(rational->getDenominator());
        }
    }
    UTextDisplay::update(sender, message);
}

void URationalValueBox::setFont(const UFont& f)
{
    if (edit)
        edit->setFont(f);
}

void URationalValueBox::setJustification(int32_t bits)
{
    if (edit)
        edit->setJustification(bits);
}

void URationalValueBox::setBrush(const UBrush& b)
{
    if (edit)
        edit->setBrush(b);
}

void URationalValueBox::setStyle(int32_t bits)
{
    style = bits;
    if (edit)
        edit->setStyle(bits & ~kBorder);
}
