/*
 * Holds one setting as up to three values: the current value, the default cloned from it, and an
 * edit value that exists while an editor is open. A view works on the edit value, and applyEdit
 * copies it back into the current one. When a callback is set, the program owns the real state:
 * false as second argument asks it to fill the value, true hands it a value to take over. Most
 * readers therefore call fillFromProgram first. Changes come back through update, which tells the
 * three values apart by sender.
 */
#include "framework/editor/gpreferencevalue.h"

#include "framework/core/fdefaults.h"
#include "framework/core/ulanguage.h"
#include "framework/editor/gpreference.h"
#include "framework/editor/gpreferenceshared.h"
#include "framework/gui/controls/ucheckbox.h"
#include "framework/gui/controls/uframe.h"
#include "framework/gui/controls/ulabel.h"
#include "framework/gui/controls/uslider.h"
#include "framework/gui/draw/utranslator.h"
#include "framework/gui/lists/uoptionmenu.h"
#include "framework/gui/lists/utextdisplay.h"
#include "framework/gui/lists/utextedit.h"
#include "framework/gui/lists/uvaluebox.h"
#include "framework/gui/values/ufloatvalue.h"
#include "framework/gui/values/uintvalue.h"
#include "framework/gui/values/ustringvalue.h"
#include "framework/gui/views/uscheme.h"
#include "framework/xml/fattributes.h"
#include "platform/fs/secrets.h"

#include <string>

CM_IMPLEMENT_CLASS(GPreferenceValue, GPreference)

namespace {

ULiteral literalMin("min");

ULiteral literalMax("max");

// Goes by the runtime class rather than the preference's type, so a value supplied by the creator
// decides how it is stored.
bool isPlainText(const UValue* v)
{
    return v && v->isTypeOf("UStringValue");
}

} // namespace

GPreferenceValue::GPreferenceValue() = default;

GPreferenceValue::GPreferenceValue(int32_t t, const char* title, UValue* v)
    : GPreference(title)
    , value(v)
    , type(t)
{
    // Without a given value, text kinds start from the title, menus and sliders get an integer
    // from 0 to 1000, and check boxes and push buttons a plain UValue.
    if (!value) {
        switch (type) {
        case kTextEdit:
        case kPassword:
            value = new UStringValue(title);
            break;
        case kOptionMenu:
        case kValueBox:
        case kSlider:
        case kFramedSlider:
            value = new UIntValue(0, 1000);
            break;
        default:
            value = new UValue;
            break;
        }
    }
    takeDefault();
}

GPreferenceValue::GPreferenceValue(int32_t t, const char* title, GPreferenceCallback cb, int32_t tag, UValue* v)
    : GPreferenceValue(t, title, v)
{
    // The delegated constructor has made sure that value and defaultValue both exist, so neither
    // is tested here.
    if (cb) {
        // The default taken above is taken again once the program filled the value.
        callback = cb;
        // The tag goes in before the first call, so a callback serving several preferences can
        // tell them apart by it.
        value->setTarget(this, tag);
        callback(value, false);
        // takeDefault overwrites the pointer without releasing the old clone, so the clone has to
        // go first.
        defaultValue->release();
        defaultValue = nullptr;
        takeDefault();
    }
}

GPreferenceValue::GPreferenceValue(const GPreferenceValue& other)
    : GPreference(other)
    , defaultValue(other.defaultValue)
    , value(other.value)
    , editValue(other.editValue)
    , type(other.type)
    , callback(other.callback)
    , unit(other.unit)
    , commandName(other.commandName)
{
    // Each copied pointer gets a reference of its own, matching the release in the destructor. The
    // targets are not changed: notices still go to the preference that set them.
    for (UValue* v : { defaultValue, value, editValue })
        if (v)
            v->incRef();
}

GPreferenceValue::~GPreferenceValue()
{
    // The values may outlive this preference in a copy: they must not call back.
    for (UValue* v : { editValue, defaultValue, value })
        if (v) {
            // A value aimed at another preference keeps its target; only links to this one are
            // cut.
            if (v->getTarget() == this)
                v->setTarget(nullptr, v->getTag());
            v->release();
        }
}

// Clones the current value, limits included, as the default. Being its target lets update carry a
// later change of the default into the current value.
void GPreferenceValue::takeDefault()
{
    if (!value)
        return;
    defaultValue = static_cast<UValue*>(value->clone());
    defaultValue->setTarget(this, kDefaultTag);
}

// Aims the value at this preference and fills it from the program at once. The default stays as it
// was taken before.
void GPreferenceValue::setCallback(GPreferenceCallback cb, int32_t tag)
{
    callback = cb;
    if (callback && value) {
        value->setTarget(this, tag);
        callback(value, false);
    }
}

void GPreferenceValue::fillFromProgram() const
{
    if (callback && value)
        callback(value, false);
}

// Moves a check box or option menu on by one and wraps at the end: with limits 0 and 2, a value of
// 1 becomes 2, and 2 becomes 0. Returns the value after the change. It refuses while an edit value
// exists, as a later applyEdit would overwrite the step.
int32_t GPreferenceValue::step()
{
    if (editValue || !value || (type != kCheckBox && type != kOptionMenu))
        return -1;
    if (value->getValue() == value->getMax())
        value->setValueNotify(value->getMin());
    else
        value->increment();
    return value->getValue();
}

// Changes the edit value alone, so the setting itself keeps its value until applyEdit. Push
// buttons are left out, since setting their edit value would count as a press.
void GPreferenceValue::resetToDefault()
{
    if (editValue && defaultValue && type != kPushButton)
        editValue->setFrom(defaultValue);
}

void GPreferenceValue::applyEdit()
{
    if (editValue && value && type != kPushButton)
        value->setFrom(editValue);
}

// An edit value already present is kept, so repeated calls neither leak a clone nor replace the
// value that a view is using.
void GPreferenceValue::makeEditValue()
{
    if (!editValue && value) {
        editValue = static_cast<UValue*>(value->clone());
        editValue->setTarget(this, kEditTag);
    }
}

UView* GPreferenceValue::createView(const FTypes::Rect& rect)
{
    if (!value || type < kCheckBox || type > kPassword)
        return nullptr;
    makeEditValue();
    fillFromProgram();
    // A change of a button's edit value runs its action through update. The target is taken off
    // during the copy so that opening the page does not press the button.
    if (type == kPushButton)
        editValue->setTarget(nullptr, 0);
    editValue->setFrom(value);
    if (type == kPushButton)
        editValue->setTarget(this, kEditTag);

    const char* title = getName().text();
    int32_t w = getPreferenceLabelWidth();
    FTypes::Rect r = rect;
    UView* view = nullptr;
    switch (type) {
    case kCheckBox:
        r.bottom = r.top + preference::dialogMetric(9);
        view = new UCheckBox(r, editValue, title);
        break;
    case kTextEdit:
        view = new UTextEdit(r, 1, editValue, title, 2 * w);
        break;
    case kOptionMenu:
        view = new UOptionMenu(r, 0x10001, editValue, title, 2 * w);
        break;
    case kValueBox:
        view = new UValueBox(r, 1, editValue, title, w);
        break;
    case kSlider: {
        auto* row = new UView(r);
        int32_t h = r.bottom - r.top;
        row->addView(new ULabel(FTypes::Rect(0, 0, 20, h), translateLiteral(literalMin), 2, 0));
        // Leaves room for both end labels. With a label width of 100 the slider spans 20 to 174,
        // the right label 177 to 197, and the title starts at 207 if the row is wider than that.
        int32_t sliderRight = 20 + 2 * w - 46;
        row->addView(new USlider(FTypes::Rect(20, 0, sliderRight, h), 0x408, editValue));
        row->addView(new ULabel(FTypes::Rect(sliderRight + 3, 0, sliderRight + 23, h), translateLiteral(literalMax), 0, 0));
        if (sliderRight + 33 < r.right - r.left)
            row->addView(new ULabel(FTypes::Rect(sliderRight + 33, 0, r.right - r.left, h), title, 0, 0));
        row->sizeToFit(0, 0);
        view = row;
        break;
    }
    case kFramedSlider: {
        int32_t m = preference::dialogMetric(0);
        int32_t h = r.bottom - r.top;
        // The frame is laid out from the origin and then fitted to its contents, so a wrapping
        // view of the fitted size carries it to the requested position. The slider lies above a
        // text display of the same edit value, and both follow each other.
        auto* frame = new UFrame(FTypes::Rect(0, 0, r.right - r.left, r.bottom - r.top), 3, title);
        frame->addView(new USlider(FTypes::Rect(m, m, m + 2 * w, m + h), 0x408, editValue));
        frame->addView(new UTextDisplay(FTypes::Rect(m, m + h, m + 2 * w, m + 2 * h), 0x202, editValue, nullptr, 0));
        frame->sizeToFit(m, 0);
        const URect& f = frame->getFrame();
        auto* wrap = new UView(FTypes::Rect(r.left, r.top, r.left + f.getWidth(), r.top + f.getHeight()));
        wrap->addView(frame);
        view = wrap;
        break;
    }
    case kPushButton: {
        UScheme* scheme = UScheme::getDialogScheme();
        FTypes::Rect b(r.left, r.top, r.left + preference::dialogMetric(2), r.top + preference::dialogMetric(1));
        // Without a dialog scheme, or when the scheme makes no control, the result is null.
        view = scheme ? scheme->createControl(0, b, 0, editValue, title) : nullptr;
        if (view) {
            view->setAttachment(1);
            view->sizeToFit(0, 0);
        }
        break;
    }
    case kPassword:
        view = new UPasswordDisplay(r, 1, editValue, title, 2 * w);
        break;
    default:
        break;
    }
    // The cast is unchecked, so this list may name only kinds whose view is a UTextDisplay. A
    // slider's view, for one, is a plain row.
    if (view && !unit.isEmpty() && (type == kTextEdit || type == kValueBox || type == kPassword))
        static_cast<UTextDisplay*>(view)->setUnit(unit.text());
    return view;
}

// Ends the editing and drops what was not applied. The target is cleared before the release
// because another holder may keep the value alive and change it later. Afterwards step and the
// attribute methods work on the current value again.
void GPreferenceValue::closeEdit()
{
    if (editValue) {
        editValue->setTarget(nullptr, 0);
        editValue->release();
        editValue = nullptr;
    }
}

FString GPreferenceValue::getSecretName() const
{
    // Group "Editor/Main" with key "Login" gives "Preference Editor_Main Login": slashes are
    // replaced so that the name cannot point into a subfolder.
    std::string name = "Preference ";
    name += group.text();
    name += " ";
    name += key.text();
    for (char& c : name)
        if (c == '/' || c == 0)
            c = '_';
    return FString(name.c_str());
}

void GPreferenceValue::setDefaultsKey(const char* g, const char* k)
{
    // The base call comes first because group and key are read from the members below.
    GPreference::setDefaultsKey(g, k);
    // A password has no place in the defaults pool.
    if (type == kPassword)
        return;
    FDefaults* d = preference::groupOf(group);
    if (!d || !value)
        return;
    // The program's present state becomes the pool's default, so it has to be fetched before the
    // value is read.
    fillFromProgram();
    if (isPlainText(value)) {
        FTypes::String text;
        value->toString(text);
        d->setStringDefault(key.text(), text.text());
    } else if (auto* f = cmCast<UFloatValue>(value)) {
        d->setFloatDefault(key.text(), f->getFloatValue());
    } else {
        d->setIntDefault(key.text(), value->getValue());
    }
}

void GPreferenceValue::storeDefaults()
{
    if (!hasDefaultsPlace() || !value)
        return;
    fillFromProgram();
    if (type == kPassword) {
        FTypes::String text;
        value->toString(text);
        // An emptied password removes its file, so the next load does not bring back the old text.
        if (text.isEmpty())
            platform::fs::removeSecret(getSecretName().text());
        else
            platform::fs::writeSecret(getSecretName().text(), text.text());
        return;
    }
    FDefaults* d = preference::groupOf(group);
    if (!d)
        return;
    if (isPlainText(value)) {
        FTypes::String text;
        value->toString(text);
        d->setString(key.text(), text.text());
    } else if (auto* f = cmCast<UFloatValue>(value)) {
        d->setFloat(key.text(), f->getFloatValue());
    } else {
        d->setInt(key.text(), value->getValue());
    }
}

// Reads the stored setting into locals first, then delivers it either straight into the value or
// by way of the program.
void GPreferenceValue::loadDefaults()
{
    if (!hasDefaultsPlace() || !value)
        return;
    FDefaults* d = nullptr;
    if (type != kPassword) {
        d = preference::groupOf(group);
        if (!d)
            return;
    }
    bool text = isPlainText(value);
    auto* floatValue = cmCast<UFloatValue>(value);
    FTypes::String storedText;
    double storedFloat = 0;
    int64_t storedInt = 0;
    if (type == kPassword) {
        std::string secret;
        // With no stored secret the value stays as it is and the callback is not called.
        if (!platform::fs::readSecret(getSecretName().text(), secret))
            return;
        storedText.assign(secret.c_str());
    } else if (text) {
        const char* s = d->getString(key.text());
        storedText.assign(s ? s : "");
    } else if (floatValue) {
        storedFloat = d->getFloat(key.text());
    } else {
        storedInt = d->getInt64(key.text());
    }
    // Relies on the target being of the same kind as value, since the text case casts without a
    // check.
    auto put = [&](UValue* into) {
        if (text)
            static_cast<UStringValue*>(into)->setText(storedText.text());
        else if (auto* f = cmCast<UFloatValue>(into))
            f->setFloatValue(float(storedFloat));
        else
            into->setValue(int32_t(storedInt));
    };
    if (!callback) {
        put(value);
        return;
    }
    // The program gets the stored setting in a temporary value with the usual tag but no target,
    // so filling it triggers no update. It is then asked for its real state: if 700 was stored and
    // the program settles for 500, value ends at 500.
    UValue* temp = text ? new UStringValue : static_cast<UValue*>(value->clone());
    temp->setTarget(nullptr, value->getTag());
    put(temp);
    callback(temp, true);
    temp->release();
    callback(value, false);
}

void GPreferenceValue::update(CmObject* sender, int32_t message)
{
    if (message != kChanged)
        return;
    if (sender && sender == defaultValue && value) {
        int32_t tag = value->getTag();
        CmObject* target = value->getTarget();
        // The target is off during the copy, so a changed default reaches the value without being
        // reported to the program as a user's change. Tag and target are put back afterwards.
        value->setTarget(nullptr, 0);
        value->setFrom(defaultValue);
        value->setTarget(target, tag);
    } else if (sender && sender == value && callback) {
        // The value itself changed, for example through step or applyEdit, so the program is told
        // to take it over.
        callback(value, true);
    } else if (sender && sender == editValue && type == kPushButton && value) {
        // A button has no later apply step, as applyEdit skips it; its press goes into the value
        // at once.
        value->setFrom(editValue);
    }
}

bool GPreferenceValue::storeAttributes(FAttributes& list) const
{
    // A password never goes into a preset.
    if (type == kPassword)
        return false;
    // While an editor is open, a preset records what the editor shows, even if it is not applied
    // yet.
    if (editValue) {
        editValue->storeAttributes(list);
        return true;
    }
    fillFromProgram();
    if (value)
        value->storeAttributes(list);
    return true;
}

bool GPreferenceValue::loadAttributes(FAttributes& list)
{
    // Reports success although nothing is read, so a password does not make loading a preset fail.
    if (type == kPassword)
        return true;
    if (editValue) {
        // With an open editor the preset changes just the edit value; the setting follows on
        // applyEdit and is untouched if the editor is closed without it.
        editValue->loadAttributes(list);
        return true;
    }
    if (value) {
        value->loadAttributes(list);
        if (callback)
            callback(value, true);
    }
    return true;
}
