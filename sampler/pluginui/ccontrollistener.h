#pragma once

class CControl;

// A widget control's listener: told when a control's value changed.
class CControlListener
{
public:
    virtual ~CControlListener() = default;
    virtual void valueChanged(CControl* control) = 0;
};
