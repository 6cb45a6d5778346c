/*
 * Gives a quick control's type as a whole number from 0 to 1 with a readable name, leaving storage
 * and range to the base class.
 */
#include "sampler/editor/controllers/vsparamtypevalue.h"

#include "framework/core/fmessage.h"
#include "framework/gui/app/ucontroller.h"
#include "framework/gui/description/fviewnode.h"
#include "framework/gui/description/uiwizard.h"
#include "framework/gui/lists/umenu.h"
#include "framework/gui/lists/umenuvalue.h"
#include "framework/gui/values/ustringvalue.h"
#include "framework/gui/values/uvalueproxy.h"
#include "sampler/editor/controllers/briseleditor.h"
#include "sampler/editor/controllers/vseditorviews.h"
#include "sampler/editor/controllers/vseffectscontroller.h"
#include "sampler/editor/controllers/vsquickcontrolseditor.h"
#include "sampler/engine/vstsampler.h"
#include "sampler/engine/vstsamplervoices.h"
#include "sampler/files/vstpath.h"
#include "sampler/model/cpresetstore.h"
#include "sampler/model/hostparamstructure.h"
#include "sampler/model/vstsample.h"
#include "sampler/model/vstsamplerpatch.h"
#include "sampler/pluginui/cpresetcontroller.h"
#include "sampler/voicedata/vseffect.h"
#include "sampler/voicedata/xfadeenvelope.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

// The arguments are lowest, highest and default value, so a new control starts at 0, a knob.
VsParamTypeValue::VsParamTypeValue()
    : UIntDefValue(0, 1, 0)
{
}

// The test is for non-zero and not for 1, so the text is one of the two names whatever the number.
void VsParamTypeValue::toString(FTypes::String& text) const { text = getValue() ? "Switch" : "Knob"; }
