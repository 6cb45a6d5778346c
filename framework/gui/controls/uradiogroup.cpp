/*
 * Keeps sets of two-state values exclusive and ties each set to an integer index, in three forms:
 * bare values, a control that collects the values of the controls added to it, and a control that
 * builds its own buttons. Each form listens to its values, and its update() first sorts out
 * whether the index or a member sent the notice. A member that goes on clears the others and moves
 * the index; an index that moves switches its member on. Since these changes can come back as
 * notices, members at their minimum are ignored.
 */
#include "framework/gui/controls/uradiogroup.h"

#include "framework/gui/controls/ucheckbox.h"
#include "framework/gui/controls/uswitch.h"
#include "framework/gui/draw/ubitmap.h"
#include "framework/gui/values/ustringvalue.h"
#include "framework/gui/views/uwindow.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

CM_IMPLEMENT_CLASS(URadioValueGroup, CmObject)
CM_IMPLEMENT_CLASS(URadioGroup, UControl)
CM_IMPLEMENT_CLASS(URadioGroupControl, UControl)

namespace {

// A change notice from a value.
UValue* radioSenderValue(CmObject* sender)
{
    // Yields null for a null sender and for one that is no value, so callers need only one test.
    return sender && sender->isKindOf("UValue") ? static_cast<UValue*>(sender) : nullptr;
}

// Sets the maximum inside a begin/end pair, so listeners get a complete edit and not a bare
// change.
void radioPulseOn(UValue* v)
{
    v->beginEdit();
    v->setValueNotify(v->getMax());
    v->endEdit();
}

void radioSetNotified(UValue* v, int32_t n)
{
    v->beginEdit();
    v->setValueNotify(n);
    v->endEdit();
}

} // namespace

URadioValueGroup::URadioValueGroup()
    : index(new UStringListValue)
{
    // Makes the group the target of its index, which is how a change of the index reaches
    // update().
    index->setTarget(this, kIndexTag, false);
}

// Shares the index and members, each with a reference of its own, without
// following them.
URadioValueGroup::URadioValueGroup(const URadioValueGroup& other)
    : CmObject(other)
    , members(other.members)
    , index(other.index)
{
    // The copied vector holds bare pointers, and both groups' destructors will drop one reference
    // for each member.
    for (UValue* v : members)
        v->incRef();
    index->incRef();
}

URadioValueGroup::~URadioValueGroup()
{
    for (UValue* v : members) {
        // Has to come before decRef(), which may destroy the value.
        v->removeDependent(this);
        v->decRef();
    }
    // The index can outlive this group or be shared with a copy. A copy finds the original as
    // target here and leaves that link alone.
    if (index->getTarget() == this)
        index->setTarget(nullptr, 0, false);
    index->decRef();
}

UValue* URadioValueGroup::addValue(UValue* v, const char* name)
{
    if (!v)
        return nullptr;
    members.push_back(v);
    v->incRef();
    v->addDependent(this);
    if (name && name[0]) {
        index->addString(name);
    } else {
        // The member is already in the list, so size minus one is its position: an unnamed third
        // member is listed as "2". Each member adds one string, which keeps index values and
        // positions in step.
        const std::string position = std::to_string(members.size() - 1);
        index->addString(position.c_str());
    }
    return v;
}

UValue* URadioValueGroup::getMember(int32_t position) const
{
    return position >= 0 && position < int32_t(members.size()) ? members[size_t(position)] : nullptr;
}

UValue* URadioValueGroup::findValueByName(const char* name)
{
    if (!name)
        return nullptr;
    if (std::string(name) == "index")
        return index;
    char* end = nullptr;
    const long n = std::strtol(name, &end, 10);
    // Rejects text without digits and text with a tail: "2" finds the third member, "2x" finds
    // nothing. Numbers past the last member end as null in getMember().
    if (end == name || *end || n < 0 || n > INT32_MAX)
        return nullptr;
    return getMember(int32_t(n));
}

CmObject* URadioValueGroup::findValue(const char* name)
{
    return findValueByName(name);
}

void URadioValueGroup::update(CmObject* sender, int32_t message)
{
    UValue* v = radioSenderValue(sender);
    if (message != kChanged || !v)
        return;
    if (v == index) {
        // An index outside the list changes no member. Only the chosen member is switched on here;
        // clearing the others is left to the member branch below, when that member's own notice
        // arrives.
        if (UValue* m = getMember(index->getValue()))
            radioPulseOn(m);
        return;
    }
    // A member going off is no choice. This also stops the notices caused by clearing the others
    // below.
    if (v->getValue() == v->getMin())
        return;
    auto found = std::find(members.begin(), members.end(), v);
    if (found == members.end())
        return;
    for (UValue* other : members)
        if (other != v)
            other->setValue(other->getMin());
    // With three members and the second switched on, members 0 and 2 go to their minimum and the
    // index becomes 1.
    index->setValue(int32_t(found - members.begin()));
}

URadioGroup::URadioGroup() = default;

URadioGroup::URadioGroup(const FTypes::Rect& frame, const char* name, UValue* v, int32_t s)
    : UControl(frame, name, v)
    , style(s)
{
    // A free index starts with the range 0..0 and grows in addView(); one with a target, or under
    // kRespectValue, keeps the range it came with.
    if (!value->getTarget() && !(style & kRespectValue))
        setMax(0);
}

// Shares the members with references of its own, without following them.
URadioGroup::URadioGroup(const URadioGroup& other)
    : UControl(other)
    , members(other.members)
    , style(other.style)
{
    for (UValue* v : members)
        v->incRef();
}

URadioGroup::~URadioGroup()
{
    for (UValue* v : members) {
        v->removeDependent(this);
        v->decRef();
    }
}

UValue* URadioGroup::getMember(int32_t position) const
{
    return position >= 0 && position < int32_t(members.size()) ? members[size_t(position)] : nullptr;
}

int32_t URadioGroup::findMember(const UValue* v) const
{
    auto found = std::find(members.begin(), members.end(), v);
    return found == members.end() ? -1 : int32_t(found - members.begin());
}

bool URadioGroup::addView(UView* view)
{
    auto* control = view && view->isKindOf("UControl") ? static_cast<UControl*>(view) : nullptr;
    UValue* v = control ? control->getValue() : nullptr;
    // A value already listed is not added twice, so two controls sharing one value count as one
    // member. Views without a value are still added as plain subviews.
    if (v && findMember(v) < 0) {
        v->addDependent(this);
        v->incRef();
        members.push_back(v);
        const int32_t n = int32_t(members.size()) - 1;
        // The range must reach the new position before the index can be set to it: the third
        // member raises a maximum of 1 to 2.
        if (!(style & kRespectValue) && getMax() < n)
            setMax(n);
        if (!value->getTarget()) {
            // When several added members are already on, the last one added sets the free index.
            if (v->getValue() != v->getMin())
                value->setValue(n);
        } else {
            // A bound index of 1 switches the second member on as it is added and every other one
            // off.
            v->setValue(n == value->getValue() ? v->getMax() : v->getMin());
        }
        if (!value->isEnabled())
            v->setEnabled(false);
    }
    return UControl::addView(view);
}

void URadioGroup::update(CmObject* sender, int32_t message)
{
    if (sender != value) {
        UValue* v = radioSenderValue(sender);
        if (!v) {
            UControl::update(sender, message);
            return;
        }
        const int32_t p = findMember(v);
        if (p < 0 || message != kChanged || v->getValue() <= v->getMin())
            return;
        for (UValue* other : members)
            if (other != v)
                other->setValue(other->getMin());
        // When the change began at the index, it already equals p and the exchange ends here.
        if (p != value->getValue())
            radioSetNotified(value, p);
        return;
    }
    if (message != kChanged)
        return;
    UValue* m = getMember(value->getValue());
    // A member already on is not pulsed again. A disabled one is not switched on, and then the
    // others keep their state too.
    if (m && m->getValue() != m->getMax() && m->isEnabled()) {
        radioPulseOn(m);
        for (UValue* other : members)
            if (other != m)
                other->setValue(other->getMin());
    }
    const bool enabled = value->isEnabled();
    // Compares with the view's own flag, so members are touched only when the index's enabled
    // state differs from it.
    if (UView::isEnabled() != enabled) {
        setEnabled(enabled);
        for (UValue* member : members)
            member->setEnabled(enabled);
    }
    if (!enabled)
        if (UWindow* window = getWindow())
            if (window->isFocusView(this))
                window->setFocusView(nullptr);
}

bool URadioGroup::onAttach(UView* p)
{
    // Fits the range that addView() left alone: four members give a maximum of 3. Without members
    // the range stays.
    if ((style & kRespectValue) && !members.empty())
        setMax(int32_t(members.size()) - 1);
    return UControl::onAttach(p);
}

URadioGroupControl::URadioGroupControl() = default;

URadioGroupControl::URadioGroupControl(const FTypes::Rect& frame, int32_t o, UValue* v, BitmapLookup lookup)
    : UControl(frame, nullptr, v)
    , orientation(o)
    , bitmaps(std::move(lookup))
{
    if (!v) {
        // setValue() keeps its own reference, so the creator's is dropped. The new list has no
        // texts yet, and no buttons are built.
        auto* own = new UStringListValue;
        setValue(own);
        own->decRef();
        return;
    }
    buildButtons();
}

// Shares the value; the buttons are not copied.
URadioGroupControl::URadioGroupControl(const URadioGroupControl& other)
    : UControl(other)
    , orientation(other.orientation)
    , bitmaps(other.bitmaps)
{
}

URadioGroupControl::~URadioGroupControl()
{
    // The buttons' values may be held elsewhere and must not keep a pointer to this control.
    if (const std::vector<UView*>* list = getSubviews())
        for (UView* s : *list)
            if (s->isKindOf("UControl"))
                if (UValue* v = static_cast<UControl*>(s)->getValue())
                    v->removeDependent(this);
}

bool URadioGroupControl::isKindOf(const char* name) const
{
    // Because "UControl" is not matched, URadioGroup::addView() takes this control as a plain view
    // and does not make its value a member.
    return cmNameEquals(name, "URadioGroupControl") || UView::isKindOf(name);
}

void URadioGroupControl::buildButtons()
{
    // The value itself is stepped through its choices to print each one's text, so its position is
    // saved here and put back at the end.
    const int32_t saved = value->getValue();
    const int32_t maximum = value->getMax();
    const int32_t count = maximum + 1;
    // An empty list can have a maximum below zero; leaving here also avoids a division by zero.
    if (count <= 0)
        return;
    const int32_t extent = (orientation & kHorizontal) ? frame.getWidth() : frame.getHeight();
    // Whole division leaves the remainder unused: 100 units for 3 choices give steps of 33.
    const int32_t step = extent / count;
    FTypes::Rect cell(0, 0, frame.getWidth(), step);
    for (int32_t i = 0; i <= maximum; ++i) {
        cell.moveTo((orientation & kHorizontal) ? FTypes::Point(i * step, 0) : FTypes::Point(0, i * step));
        value->setValue(i);
        FTypes::String text;
        value->toString(text);
        UControl* button = nullptr;
        UBitmap* b = bitmaps ? bitmaps(i) : nullptr;
        if (b) {
            // A picture takes only its corner from the cell; its own size sets the button's size.
            button = new USwitch(FTypes::Rect(cell.left, cell.top, cell.left + b->getWidth(), cell.top + b->getHeight()),
                                 b, USwitchBase::kOnOff);
        } else {
            button = new URadioButton(cell, nullptr, text.text());
        }
        button->getValue()->addDependent(this);
        // Buttons are added in the order of the choices, which update() relies on to find a button
        // by the index.
        addView(button);
    }
    value->setValue(saved);
}

void URadioGroupControl::update(CmObject* sender, int32_t message)
{
    if (sender == value) {
        UView* s = nullptr;
        if (const std::vector<UView*>* list = getSubviews()) {
            const int32_t i = value->getValue();
            if (i >= 0 && i < int32_t(list->size()))
                s = (*list)[size_t(i)];
        }
        if (s && s->isKindOf("UControl")) {
            UValue* v = static_cast<UControl*>(s)->getValue();
            // A button that is already on is left alone, so a change that began at a button does
            // not pulse it again.
            if (v->getValue() == v->getMin())
                radioPulseOn(v);
        }
        return;
    }
    UValue* v = radioSenderValue(sender);
    if (!v)
        return;
    const std::vector<UView*>* list = getSubviews();
    if (!list)
        return;
    if (message == kDestroyed) {
        for (UView* s : *list)
            if (s->isKindOf("UControl") && static_cast<UControl*>(s)->getValue() == v) {
                v->removeDependent(this);
                removeView(s);
                s->release();
                // The loop must end here, since removeView() has changed the list it walks.
                break;
            }
        return;
    }
    if (v->getValue() <= v->getMin())
        return;
    int32_t c = -1;
    int32_t position = 0;
    // Setting the buttons can send notices that change the subviews, so the loop walks a copy.
    std::vector<UView*> copy(*list);
    for (UView* s : copy) {
        if (!s->isKindOf("UControl"))
            continue;
        auto* button = static_cast<UControl*>(s);
        if (button->getValue() == v)
            c = position;
        else
            button->setIntValue(button->getMin());
        ++position;
    }
    // c stays -1 if no button holds the sender. With index 0 and the third button pressed, the
    // first two go off and the index is set to 2 as one edit.
    if (c >= 0 && c != value->getValue())
        radioSetNotified(value, c);
}
