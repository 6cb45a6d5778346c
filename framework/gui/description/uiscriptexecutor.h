#pragma once
#include "framework/base/cmobject.h"
#include "framework/gui/description/uieventhandler.h"

class UIScript;
class UView;

// Runs a skin script with the view bound.
class UIScriptExecutor : public UIEventHandler
{
    CM_DECLARE_CLASS_UNREGISTERED(UIScriptExecutor, UIEventHandler)
public:
    // Takes a reference to the script.
    UIScriptExecutor(UIScript* script, UView* view);
    UIScriptExecutor(const UIScriptExecutor& other);
    UIScriptExecutor& operator=(const UIScriptExecutor&) = delete;
    ~UIScriptExecutor() override;

    void start() override;
    UIScript* getScript() const { return script; }

private:
    UIScript* script;
    UView* view;
};
