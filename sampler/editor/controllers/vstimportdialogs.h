#pragma once
#include "framework/gui/app/udialog.h"
#include "framework/gui/values/uvaluecontainer.h"
#include "sampler/editor/controllers/vstimportdialog.h"
#include "sampler/editor/controllers/vstmappingdialog.h"
#include "sampler/model/vstsample.h"

#include <cstdint>

class VstSampler;
class VstSamplerPatch;

// Whether the skin in force has the template (the dialogs fall back to plain
// questions without it).
bool vstHasDialogTemplate(const char* templateName);
