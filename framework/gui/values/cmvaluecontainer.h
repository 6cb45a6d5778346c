#pragma once
#include "framework/base/cmobject.h"
#include "framework/gui/values/uvaluecontainer.h"

// A value container that lives as long as someone holds it: every view that
// attaches to it as its controller holds one reference, and the last release
// deletes it with its values and names. Class identity stays CmObject's.
// Main thread.
class CmValueContainer : public UValueContainer, public CmObject
{
public:
    CmValueContainer() = default;
    ~CmValueContainer() override = default;

    void attach() override;
    void detach() override;
};
