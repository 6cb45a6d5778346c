/*
 * Holds what preferences have in common: the group and key that say where a value is stored, the
 * label width of their views, and small helpers for reaching the defaults pool and dialog metrics.
 * The key also serves as the name in presets, with the group in front.
 */
#include "framework/editor/gpreference.h"

#include "framework/core/fdefaults.h"
#include "framework/core/fstartup.h"
#include "framework/core/ulanguage.h"
#include "framework/editor/gpreferenceshared.h"
#include "framework/gui/views/uscheme.h"
#include "platform/fs/secrets.h"

#include <string>

CM_IMPLEMENT_CLASS(GPreference, GModel)

namespace {

int32_t labelWidth = 80;

bool setLabelWidthForScript()
{
    // Labels in a double-byte script get 120 instead of 80. A later setPreferenceLabelWidth
    // replaces either width.
    labelWidth = LanguageSupport::isDoubleByteScript(LanguageSupport::getSystemLanguage()) ? 120 : 80;
    return true;
}

FInitializer preferenceValueStartup(&setLabelWidthForScript, "GPreferenceValue");

} // namespace

namespace preference {

// Returns null when there is no defaults pool, so callers must check the result.
FDefaults* groupOf(const FString& group)
{
    return gDefaultPool ? gDefaultPool->getDefaults(group.text(), 0, true) : nullptr;
}

int32_t dialogMetric(int32_t index)
{
    UScheme* scheme = UScheme::getDialogScheme();
    // Without a dialog scheme the metric is 0, and a height computed from it is 0 as well.
    return scheme ? scheme->getMetric(index) : 0;
}

} // namespace preference

int32_t getPreferenceLabelWidth()
{
    return labelWidth;
}

void setPreferenceLabelWidth(int32_t width)
{
    labelWidth = width;
}

GPreference::GPreference(const char* title)
    : GModel(title)
{
}

void GPreference::setDefaultsKey(const char* g, const char* k)
{
    group.assign(g ? g : "");
    key.assign(k ? k : "");
}

bool GPreference::getAttributeName(FString& out) const
{
    if (key.isEmpty())
        return false;
    // The two are joined without a separator: group "Edit" and key "Undo" give "EditUndo".
    out.assign(group);
    out.append(key);
    return true;
}

// The whole name goes into the key, so getAttributeName returns it unchanged. The emptied group
// makes hasDefaultsPlace false, so a preference that checks it no longer uses the defaults pool.
void GPreference::setAttributeName(const char* name)
{
    group.assign("");
    key.assign(name ? name : "");
}
