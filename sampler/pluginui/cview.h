#pragma once
#include "framework/gui/views/uview.h"
#include "sampler/pluginui/ccontrollistener.h"
#include "sampler/pluginui/cdrawcontext.h"
#include "sampler/pluginui/vstkeycode.h"

#include <cstdint>
#include <vector>

class CFrame;
class IController;
class VstSampler;

// A toolkit view with the widget layer's hooks: it draws through a drawing
// context in its parent's coordinates, and every point it is handed (mouse,
// wheel, drop) is in those coordinates too. Main thread.
class CView : public UView
{
    CM_DECLARE_IDENTITY(CView, UView)
public:
    explicit CView(const URect& size);
    CView* clone() const override { return nullptr; }

    // Clears the dirty mark; a widget draws, then calls it.
    virtual void draw(CDrawContext* context);
    virtual void mouse(CDrawContext* context, const UPoint& where);
    virtual int32_t notify(CView* sender, const char* message);
    // Above 0 when handled.
    virtual int32_t onKeyDown(VstKeyCode& key);
    virtual bool onDrop(void** paths, int32_t count, int32_t type, const UPoint& where);
    virtual bool onWheel(CDrawContext* context, const UPoint& where, float distance);
    virtual void setDirty(bool state = true) { dirty = state; }
    bool isDirty() const { return dirty; }
    virtual void setMouseEnabled(bool state) { setEnabled(state); }
    virtual bool getMouseEnabled() { return isEnabled(); }
    // Left and top inclusive, right and bottom exclusive.
    virtual bool hitTest(const UPoint& where, int32_t buttons = -1);
    virtual void setViewSize(const URect& rect);
    virtual URect& getViewSize(URect& rect);
    // The view entered (left) a shown window; the parent is a widget or null.
    virtual bool attached(CView* parent);
    virtual bool removed(CView* parent);

    void getMouseLocation(CDrawContext* context, UPoint& where);
    uint32_t getTicks();
    // The parent when it is a widget.
    CView* getParentView() const;
    CFrame* getFrameView() const;
    const CRect& getSize() const { return size; }

    // The toolkit's side.
    int32_t receiveMessage(FMessage* message) override;
    bool draw(const FTypes::Rect& update) override;
    bool onMouseDown(const FTypes::Point& p) override;
    bool onKeyDown(const UKeyCode& key) override;
    bool onDragOver(const FTypes::Point& p, CmObject* drag) override;
    bool onDragLeave(const FTypes::Point& p, CmObject* drag) override;
    int32_t onDrop(const FTypes::Point& p, CmObject* drag) override;
    bool setFrame(const FTypes::Rect& r, bool redraw) override;
    bool onAttach(UView* parent) override;
    bool onDetach(UView* parent) override;

protected:
    CRect size;
    bool dirty = false;
};

// 0..1 onto min..max: max at 1 and above, else
// min + floor(v * (max - min) + 0.99999); below 0 goes below min.
int32_t denormalizeToInt(float v, int32_t min, int32_t max);
// min..max onto 0..1, clamped.
float normalizeFromInt(int32_t value, int32_t min, int32_t max);
// Milliseconds of the process's clock, by its 60-per-second tick count.
uint32_t getTickMilliseconds();

// The classes made on this one, for the callers of this header.
#include "sampler/pluginui/ccontrol.h"
#include "sampler/pluginui/cdelegatingcontrol.h"
#include "sampler/pluginui/cframe.h"
