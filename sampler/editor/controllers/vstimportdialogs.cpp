/*
 * Asks the template builder whether it knows a dialog template; a missing builder or null name
 * gives false.
 */
#include "sampler/editor/controllers/vstimportdialogs.h"

#include "framework/gui/app/utemplatebuilder.h"

#include <cstdio>

bool vstHasDialogTemplate(const char* templateName)
{
    UTemplateBuilder* builder = UTemplateBuilder::get();
    UTemplateInfo info;
    return builder && templateName && builder->getTemplateInfo(templateName, info);
}
