#pragma once
#include "framework/gui/views/uview.h"

// A view drawn by a skin script, run at every draw with the view bound,
// before the ordinary drawing of the view and its subviews. The script
// runtime installs the runner; without one only the ordinary drawing runs.
class UGraphicsView : public UView
{
public:
    using ScriptRunner = void (*)(CmObject* script, UView* view);

    UGraphicsView() = default;
    // The script (the description's compiled one) gains a reference.
    UGraphicsView(const FTypes::Rect& frame, const char* title, CmObject* script);
    UGraphicsView(const UGraphicsView& other);
    UGraphicsView& operator=(const UGraphicsView&) = delete;
    ~UGraphicsView() override;

    static void setScriptRunner(ScriptRunner runner);
    static ScriptRunner getScriptRunner();

    CmObject* getScript() const { return script; }
    bool draw(const FTypes::Rect& update) override;

    CM_DECLARE_CLASS(UGraphicsView, UView)

private:
    CmObject* script = nullptr;
};
