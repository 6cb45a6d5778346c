#include "framework/gui/description/uiscriptexecutor.h"

#include "framework/gui/description/uiscriptcontext.h"
#include "framework/gui/views/uview.h"

UIScriptExecutor::UIScriptExecutor(UIScript* s, UView* v)
    : script(s)
    , view(v)
{
    if (script)
        script->addRef();
}

UIScriptExecutor::UIScriptExecutor(const UIScriptExecutor& other)
    : UIEventHandler(other)
    , script(other.script)
    , view(other.view)
{
    if (script)
        script->addRef();
}

UIScriptExecutor::~UIScriptExecutor()
{
    if (script)
        script->release();
}

void UIScriptExecutor::start()
{
    if (script)
        script->run(view);
}

// The bitmap is held: the switch that draws it goes before the view's end
// reaches the collection.
