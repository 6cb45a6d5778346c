#pragma once

// Whether a quick control's value was set through the quick control.
class VsParamChanged
{
public:
    virtual bool wasChanged() const = 0;

protected:
    ~VsParamChanged() = default;
};
