/*
 * Declares a two-state integer value that adds only its range and its text to UIntDefValue;
 * editing and notification are inherited.
 */
#pragma once
#include "framework/gui/lists/umenuvalue.h"
#include "framework/gui/values/ufloatvalue.h"
#include "sampler/editor/controllers/vseditorcontroller.h"
#include "sampler/model/vstparamstructure.h"
#include "sampler/pluginui/vstparameterproxy.h"
#include "sampler/voicedata/ipresetlist.h"
#include "sampler/voicedata/xfadeenvelope.h"

#include <string>
#include <vector>

class CControl;
class CPresetController;
class UMenu;
class VsEffectsController;
class VstSample;
class VstSampler;
class VstSamplerPatch;

// The text of a quick control's type: knob or switch.
class VsParamTypeValue : public UIntDefValue
{
public:
    VsParamTypeValue();
    void toString(FTypes::String& text) const override;
};
