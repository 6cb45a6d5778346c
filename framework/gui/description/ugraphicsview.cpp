/*
 * Draws a view by handing its script to a runner shared by all such views, then doing the ordinary
 * drawing.
 */
#include "framework/gui/description/ugraphicsview.h"

CM_IMPLEMENT_CLASS(UGraphicsView, UView)

namespace {

UGraphicsView::ScriptRunner gGraphicsScriptRunner = nullptr;

} // namespace

UGraphicsView::UGraphicsView(const FTypes::Rect& frame, const char* title, CmObject* s)
    : UView(frame, title)
    , script(s)
{
    if (script)
        script->addRef();
}

UGraphicsView::UGraphicsView(const UGraphicsView& other)
    : UView(other)
    , script(other.script)
{
    // Each copy holds its own reference, matching the release in the destructor.
    if (script)
        script->addRef();
}

UGraphicsView::~UGraphicsView()
{
    if (script)
        script->release();
}

void UGraphicsView::setScriptRunner(ScriptRunner runner)
{
    gGraphicsScriptRunner = runner;
}

UGraphicsView::ScriptRunner UGraphicsView::getScriptRunner()
{
    return gGraphicsScriptRunner;
}

bool UGraphicsView::draw(const FTypes::Rect& update)
{
    // The script runs first, so the ordinary drawing lands on top of it.
    if (script && gGraphicsScriptRunner)
        gGraphicsScriptRunner(script, this);
    return UView::draw(update);
}
