/*
 * Turns a menu entry into two messages to its target: canSelect asks with "MenuCanSelect" and
 * select reports the choice with "MenuSelect", both carrying the item and its tag. The kOwnsTarget
 * bit decides whether the item holds a reference to the target, so construction, copying,
 * setTarget and destruction must agree on it.
 */
#include "framework/gui/lists/ucommandmenuitem.h"

#include "framework/commands/gcommandmanager.h"
#include "framework/core/fhostclasses.h"
#include "framework/core/fidset.h"
#include "framework/core/fmessage.h"
#include "framework/core/ulanguage.h"
#include "framework/gui/draw/ubitmap.h"
#include "framework/gui/draw/utranslator.h"
#include "framework/gui/lists/umenu.h"
#include "framework/gui/lists/umenubar.h"
#include "framework/gui/lists/uplatformmenu.h"
#include "framework/gui/views/uwindowservices.h"

#include <cctype>

UCommandMenuItem::UCommandMenuItem(const char* title, int32_t tag, CmObject* target, UBitmap* icon, int32_t flags)
    : UMenuItem(title, flags, icon)
    , target(target)
    , tag(tag)
{
    // This constructor takes no reference, so a kOwnsTarget passed in must go, or the destructor
    // would release a reference nobody gave.
    this->flags &= ~kOwnsTarget;
}

UCommandMenuItem::UCommandMenuItem(const UCommandMenuItem& other)
    : UMenuItem(other)
    , target(other.target)
    , tag(other.tag)
    , key(other.key)
{
    // The flags came with the base copy, so an owned target needs one more reference for this
    // copy's own release.
    if (target && (flags & kOwnsTarget))
        target->incRef();
}

UCommandMenuItem::~UCommandMenuItem()
{
    if (target && (flags & kOwnsTarget))
        target->release();
}

bool UCommandMenuItem::isSeparator() const
{
    return title.compare(kSeparatorTitle) == 0;
}

void UCommandMenuItem::setChecked(bool state)
{
    if (state == isChecked())
        return;
    flags = state ? flags | kChecked : flags & ~kChecked;
    pushAspect(kAspectChecked);
}

void UCommandMenuItem::setTarget(CmObject* t, bool owned)
{
    // An owned target's reference is taken over, not added. The old target is released last, when
    // the item no longer points to it.
    CmObject* old = (flags & kOwnsTarget) ? target : nullptr;
    target = t;
    flags = owned ? flags | kOwnsTarget : flags & ~kOwnsTarget;
    if (old)
        old->release();
}

void UCommandMenuItem::setKey(const UKeyCode& k)
{
    if (k.character == key.character && k.virtualKey == key.virtualKey && k.modifiers == key.modifiers)
        return;
    key = k;
    pushAspect(kAspectKey);
}

bool UCommandMenuItem::getKey(UKeyCode& out) const
{
    out = key;
    // Modifiers alone do not count as a key; out is written either way.
    return key.character || key.virtualKey;
}

bool UCommandMenuItem::canSelect()
{
    if (flags & kFixedEnabling)
        return isEnabled();
    if (!target)
        return false;
    FMessage message("MenuCanSelect");
    message.setObject("MenuItem", this, 0);
    message.setInt("Tag", tag);
    int32_t answer = target->receiveMessage(&message);
    if (answer == 100)
        return isEnabled();
    return answer == 1;
}

bool UCommandMenuItem::select()
{
    if (!target)
        return false;
    FMessage message("MenuSelect");
    message.setObject("MenuItem", this, 0);
    message.setInt("Tag", tag);
    target->receiveMessage(&message);
    return true;
}
