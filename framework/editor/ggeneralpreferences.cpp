#include "framework/editor/gapplication.h"

#include "framework/commands/gaction.h"
#include "framework/core/utranslator.h"
#include "framework/editor/gmaxundovalue.h"
#include "framework/editor/gpreference.h"
#include "framework/editor/gpreferencemanager.h"
#include "framework/editor/gpreflink.h"
#include "framework/gui/app/ucontroller.h"
#include "framework/gui/app/ueventhandler.h"
#include "framework/gui/controls/uknob.h"
#include "framework/gui/controls/uslider.h"
#include "framework/gui/values/ufloatvalue.h"
#include "framework/gui/values/ustringvalue.h"
#include "framework/gui/views/uwindow.h"

namespace {

enum : int32_t {
    kTagShowTips = 1000,
    kTagMaxUndo = 1001,
    kTagAutoSave = 1002,
    kTagAutoSaveInterval = 1003,
    kTagAutoSaveFiles = 1004,
    kTagStartup = 1005,
    kTagKnobMode = 1006,
    kTagDragDelay = 1007,
    kTagSliderMode = 1008,
    kTagUsageProfile = 1009,
    kTagLiveResize = 1010,
    kTagSendProfile = 1011,
};

constexpr const char* kPrefGroup = "GApplication";

void generalAdd(GPreference* preference, const char* sortKey, const char* key, const char* attribute,
                const char* unit, const char* const* folder)
{
    preference->setSortKey(sortKey);
    if (key)
        preference->setDefaultsKey(kPrefGroup, key);
    if (attribute)
        preference->setAttributeName(attribute);
    if (unit)
        if (auto* value = cmCast<GPreferenceValue>(preference))
            value->setUnit(unit);
    gPreferenceManager->addPreference(preference, folder, nullptr);
}

UStringListValue* generalList(const char* const* texts)
{
    auto* list = new UStringListValue;
    for (const char* const* t = texts; *t; ++t)
        list->addString(translateLiteral(*t));
    return list;
}

} // namespace

void GApplication::addGeneralPreferences(int32_t flags)
{
    if (!gPreferenceManager)
        return;
    FString generalName(translateLiteral("General"));
    FString editingName(translateLiteral("Editing"));
    FString controlsName(translateLiteral("Controls"));
    const char* general[] = { generalName.text(), nullptr };
    const char* editing[] = { editingName.text(), nullptr };
    const char* controls[] = { editingName.text(), controlsName.text(), nullptr };
    auto make = [](int32_t type, const char* title, int32_t tag, UValue* value) {
        return new GPreferenceValue(type, translateLiteral(title), &GApplication::preferenceChanged, tag, value);
    };

    if (flags & kPrefKnobMode) {
        static const char* const modes[] = { "Circular", "Relative Circular", "Linear", nullptr };
        generalAdd(make(2, "Knob Mode", kTagKnobMode, generalList(modes)), "z Controls", "Knob Mode", nullptr,
                   nullptr, controls);
    }
    if (flags & kPrefSliderMode) {
        static const char* const modes[] = { "Jump", "Touch", "Ramp", "Relative", nullptr };
        generalAdd(make(2, "Slider Mode", kTagSliderMode, generalList(modes)), "z Controls", "Slider Mode", nullptr,
                   nullptr, controls);
    }
    if (flags & kPrefShowTips)
        generalAdd(make(0, "Show Tips", kTagShowTips, nullptr), "edit", "Show Tips", nullptr, nullptr, general);
    if (flags & kPrefDragDelay) {
        UEventHandler::setDragDelay(200);
        generalAdd(make(3, "Drag Delay", kTagDragDelay, new UIntValue(0, 500)), "edit", "Drag Delay", nullptr, "ms",
                   editing);
    }
    if (flags & 0x3f2)
        generalAdd(make(0, "Live Window Resize", kTagLiveResize, nullptr), "edit", "Window Live Resize", nullptr,
                   nullptr, general);
    if (flags & kPrefMaximumUndo)
        generalAdd(make(3, "Maximum Undo", kTagMaxUndo, new GMaxUndoValue(1, 100000)), "edit", "Maximum Undo",
                   nullptr, nullptr, general);
    if (flags & kPrefAutoSave) {
        generalAdd(make(0, "Auto Save", kTagAutoSave, nullptr), "autoSave", nullptr, "GApplication - AutosaveOnOff",
                   nullptr, general);
        auto* interval = new UFloatValue(0.5f, 60.f);
        interval->setDecimals(1);
        generalAdd(make(3, "Auto Save Interval", kTagAutoSaveInterval, interval), "autoSave", nullptr,
                   "GApplication - AutosaveInterval", "min", general);
        if (flags & kPrefBackupFiles)
            generalAdd(make(3, "Maximum Backup Files", kTagAutoSaveFiles, new UIntValue(1, 25)), "autoSave", nullptr,
                       "GApplication - AutosaveVersions", nullptr, general);
    }
    if (flags & kPrefStartup) {
        static const char* const standalone[] = { "Open Last Project", "Open 'Default' Template", "Show Open Dialog",
                                                  "Show Template Dialog", "Show Open Options Dialog", nullptr };
        static const char* const hosted[] = { "Do Nothing",           "Open Last Project",
                                              "Open 'Default' Template", "Show Open Dialog",
                                              "Show Template Dialog", "Show Open Options Dialog",
                                              nullptr };
        bool alone = gController && gController->getMode() == 1;
        generalAdd(make(2, "On Startup", kTagStartup, generalList(alone ? standalone : hosted)), "startup", nullptr,
                   "GApplication - StartupAction", nullptr, general);
    }
    if (flags & kPrefUsageProfile) {
        generalAdd(make(0, "Usage Profile", kTagUsageProfile, nullptr), "usage profile", "Usage Profile", nullptr,
                   nullptr, general);
        generalAdd(make(6, "Send Usage Profile to Korvelund", kTagSendProfile, nullptr), "usage profile", nullptr,
                   nullptr, nullptr, general);
        generalAdd(new GPrefLink(translateLiteral("Usage Profiling Info"), getUsageProfilePage()), "usage profile",
                   nullptr, nullptr, nullptr, general);
    }
}

void GApplication::preferenceChanged(UValue* value, bool apply)
{
    if (!value)
        return;
    GApplication* app = getGApplication();
    int32_t v = value->getValue();
    switch (value->getTag()) {
    case kTagShowTips:
        if (!gController)
            return;
        if (apply)
            gController->setTooltipsEnabled(v != 0);
        else
            value->setValue(gController->getTooltipsEnabled() ? 1 : 0);
        return;
    case kTagMaxUndo:
        if (apply)
            gMaxUndo = v == value->getMax() ? -1 : v;
        else
            value->setValue(gMaxUndo == -1 ? value->getMax() : gMaxUndo);
        return;
    case kTagAutoSave:
        if (!app)
            return;
        if (!apply)
            value->setValue(app->getAutoSave() ? 1 : 0);
        else if ((v != 0) != app->getAutoSave())
            app->setAutoSave(v != 0);
        return;
    case kTagAutoSaveInterval:
        if (!app || !value->isKindOf("UFloatValue"))
            return;
        if (apply)
            app->setAutoSaveInterval(int32_t(value->getValueFloat() * 60000.f));
        else
            static_cast<UFloatValue*>(value)->setFloatValue(float(app->getAutoSaveInterval()) / 60000.f);
        return;
    case kTagAutoSaveFiles:
        if (!app)
            return;
        if (apply)
            app->setAutoSaveFiles(v);
        else
            value->setValue(app->getAutoSaveFiles());
        return;
    case kTagStartup:
        if (!app)
            return;
        if (apply)
            app->setStartupAction(v);
        else
            value->setValue(app->getStartupAction());
        return;
    case kTagKnobMode:
        if (apply) {
            gKnobMode = int16_t(v);
            if (app)
                app->knobModeChanged(v);
        } else {
            value->setValue(gKnobMode);
        }
        return;
    case kTagDragDelay:
        if (apply)
            UEventHandler::setDragDelay(v);
        else
            value->setValue(UEventHandler::getDragDelay());
        return;
    case kTagSliderMode:
        if (apply)
            gSliderMode = int16_t(v);
        else
            value->setValue(gSliderMode);
        return;
    case kTagUsageProfile:
        if (!app)
            return;
        if (apply)
            app->setUsageProfiling(v != 0);
        else
            value->setValue(app->isUsageProfiling() ? 1 : 0);
        return;
    case kTagLiveResize:
        if (apply)
            UWindow::setLiveResize(v != 0);
        else
            value->setValue(UWindow::getLiveResize() ? 1 : 0);
        return;
    case kTagSendProfile: {
        // Putting the button back to 0 calls us again.
        static bool sending = false;
        if (sending)
            return;
        sending = true;
        if (apply && app)
            app->sendUsageProfile();
        value->setValue(0);
        sending = false;
        return;
    }
    default:
        return;
    }
}
