/*
 * Keeps a program's boolean in step with a check box value, the defaults pool and presets. The
 * flag is the program's truth, value mirrors it as 0 or 1, and editValue, when present, holds an
 * edit not yet taken over. Changes of value come back through update, which hands them to the
 * callback or writes the flag. A missing flag is tolerated throughout.
 */
#include "framework/editor/gprefboolvalue.h"

#include "framework/core/fdefaults.h"
#include "framework/core/ulanguage.h"
#include "framework/editor/gpreference.h"
#include "framework/editor/gpreferenceshared.h"
#include "framework/gui/values/ustringvalue.h"
#include "framework/xml/fattributes.h"
#include "platform/fs/secrets.h"

#include <string>

CM_IMPLEMENT_CLASS(GPrefBoolValue, GPreferenceValue)

GPrefBoolValue::GPrefBoolValue()
    : GPreferenceValue()
{
}

GPrefBoolValue::GPrefBoolValue(const char* title, bool* f)
    : GPreferenceValue(kCheckBox, title, nullptr)
    , flag(f)
{
    int32_t state = flag && *flag ? 1 : 0;
    defaultValue->setValue(state);
    value->setValue(state);
    // The target is attached last, so setting the first state cannot call update on an object
    // still being built.
    value->setTarget(this, 0);
}

// The program may have changed the flag since value was last set, so it is read again before the
// view is made.
UView* GPrefBoolValue::createView(const FTypes::Rect& rect)
{
    if (flag && value)
        value->setValue(*flag ? 1 : 0);
    return GPreferenceValue::createView(rect);
}

void GPrefBoolValue::setDefaultsKey(const char* g, const char* k)
{
    GPreference::setDefaultsKey(g, k);
    // The flag's state at this moment becomes the default for the key, so the flag should hold its
    // standard value before this call.
    if (FDefaults* d = preference::groupOf(group); d && flag)
        d->setIntDefault(key.text(), *flag ? 1 : 0);
}

void GPrefBoolValue::storeDefaults()
{
    if (!hasDefaultsPlace() || !flag)
        return;
    if (FDefaults* d = preference::groupOf(group))
        d->setInt(key.text(), *flag ? 1 : 0);
}

void GPrefBoolValue::loadDefaults()
{
    if (!hasDefaultsPlace() || !flag)
        return;
    if (FDefaults* d = preference::groupOf(group)) {
        *flag = d->getInt64(key.text()) != 0;
        // Keeps the mirror equal to the flag just loaded; any stored number other than 0 counts as
        // on.
        if (value)
            value->setValue(*flag ? 1 : 0);
    }
}

void GPrefBoolValue::update(CmObject* sender, int32_t message)
{
    if (message != kChanged || !sender || sender != value)
        return;
    // A callback takes the flag's place: when one is set, it alone carries the change into the
    // program and the flag is not written here.
    if (callback)
        callback(value, true);
    else if (flag)
        *flag = value->getValue() != 0;
}

bool GPrefBoolValue::storeAttributes(FAttributes& list) const
{
    // A pending edit wins over the flag, so a preset saved during editing holds what the user
    // sees. With neither, 0 is written.
    int32_t state = editValue ? (editValue->getValue() != 0) : (flag && *flag);
    list.setIntAttribute("State", state);
    return true;
}

bool GPrefBoolValue::loadAttributes(FAttributes& list)
{
    bool state = false;
    // A preset without "State" leaves the setting unchanged and still counts as success.
    if (!list.contains("State"))
        return true;
    list.getBool("State", state);
    // During an edit only the working copy changes, so the flag stays as it is until the edit is
    // taken over.
    if (editValue) {
        editValue->setValue(state ? 1 : 0);
    } else {
        if (flag)
            *flag = state;
        if (value)
            value->setValue(state ? 1 : 0);
    }
    return true;
}
