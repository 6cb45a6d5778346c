#pragma once
#include "sampler/model/vstparamstructure.h"

// Turns the parameter-structure file into the assignment menu: groups
// become sub-menus, parameters items tagged with their ids.
class VsParamMenuBuilder : public IVSTParamBuilder
{
public:
    void addParam(VSTXmlNodes::Param* param, int32_t id, VSTXmlNodes::ValueType* type, void* context) override;
    void* addGroup(VSTXmlNodes::Group* group, VSTXmlNodes::Template* templ, void* context) override;
};
