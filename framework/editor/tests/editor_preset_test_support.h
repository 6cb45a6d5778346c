#pragma once
#include "framework/editor/gmodel.h"

#include <string>

// The name of a model object a preset holds, or "<none>".
inline std::string presetModelName(CmObject* o)
{
    auto* m = cmCast<GModel>(o);
    return m ? m->getName().text() : "<none>";
}
