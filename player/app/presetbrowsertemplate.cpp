// The player's own layout of the preset browser pop-up: a filter field over
// the tree; the pop-up gives the layout its size.
#include "framework/core/fstartup.h"
#include "framework/gui/app/utemplatebuilder.h"
#include "player/app/presetbrowsertemplate.h"

const char* const kPresetBrowserTemplateText
    = "<template name=\"PopupPresetBrowser\"><col attach=\"all\">"
      "<edit name=\"filter\" size=\"0,0,230,20\" attach=\"left top right\"/>"
      "<view name=\"tree\" size=\"0,0,230,200\" attach=\"all\"/>"
      "</col></template>";

namespace {

bool registerPresetBrowserTemplate()
{
    if (UTemplateBuilder* builder = UTemplateBuilder::get())
        builder->loadDescriptionText(kPresetBrowserTemplateText);
    return true;
}

FInitializer presetBrowserTemplateStartup(registerPresetBrowserTemplate, "PopupPresetBrowser");

} // namespace
