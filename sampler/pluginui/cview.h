#pragma once
#include "framework/gui/views/uview.h"
#include "sampler/pluginui/cdrawcontext.h"

#include <cstdint>
#include <vector>

class CControl;
class CFrame;
class IController;
class VstSampler;

// A key as a widget receives it: the character (sign-extended), the
// toolkit's virtual key and the modifiers (1 Shift, 2 Option, 4 Control,
// 8 Command).
struct VstKeyCode
{
    int32_t character = 0;
    uint8_t virt = 0;
    uint8_t modifier = 0;
    uint8_t reserved[2] = { 0, 0 };
};

// A widget control's listener: told when a control's value changed.
class CControlListener
{
public:
    virtual ~CControlListener() = default;
    virtual void valueChanged(CControl* control) = 0;
};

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

// A widget with a plain float value and range, a tag, a background bitmap
// and a listener that subclasses tell of changes.
class CControl : public CView
{
public:
    CControl(const URect& size, CControlListener* listener = nullptr, int32_t tag = 0, CBitmap* background = nullptr);
    CControl(const CControl& other);
    ~CControl() override;

    // One idle pass of the controller, so the frame redraws while a drag runs.
    virtual void runIdle();
    // Stores the value: no redraw, no notice, no bounds.
    virtual void setValue(float v) { value = v; }
    virtual float getValue() const { return value; }
    // Into minimum..maximum, without a notice.
    virtual void bounceValue();

    void setBackground(CBitmap* bitmap);
    CBitmap* getBackgroundBitmap() const { return background; }
    int32_t getTag() const { return tag; }
    CControlListener* getListener() const { return listener; }
    void setListener(CControlListener* l) { listener = l; }
    float getMin() const { return minimum; }
    float getMax() const { return maximum; }
    void setMin(float v) { minimum = v; }
    void setMax(float v) { maximum = v; }
    float getWheelStep() const { return wheelStep; }
    void setWheelStep(float v) { wheelStep = v; }
    const UPoint& getBackgroundOffset() const { return backgroundOffset; }
    void setBackgroundOffset(const UPoint& p) { backgroundOffset = p; }

protected:
    CControlListener* listener;
    int32_t tag;
    float value = 0.0f;
    float minimum = 0.0f;
    float maximum = 1.0f;
    float wheelStep = 0.1f;
    CBitmap* background;
    UPoint backgroundOffset;
};

// The top of a widget tree: on every idle pass it redraws the widgets below
// it that are marked dirty.
class CFrame : public CView
{
    CM_DECLARE_IDENTITY(CFrame, CView)
public:
    explicit CFrame(const URect& size);
    ~CFrame() override;

    virtual void idleAction() {}
    // The controller's text-input view when it is a widget.
    virtual CView* getFocusWidget();

    // Invalidates the view, then has the window draw at once.
    void redrawNow(CView* view = nullptr);
    uint64_t getPlatformWindow() const;
    // A standard cursor over the frame (0 the arrow).
    void setCursor(int32_t kind);
    // One idle pass of the controller: at most one waiting update goes out.
    static void runIdle();

    void addWidget(CView* view);
    void removeWidget(CView* view);
    const std::vector<CView*>& getWidgets() const { return widgets; }

    int32_t receiveMessage(FMessage* message) override;
    bool onDragOver(const FTypes::Point&, CmObject*) override { return false; }

private:
    void redrawDirty();

    std::vector<CView*> widgets;
};

// A container whose widgets' notifications reach its controller as messages
// named by their text, with the widget as "Sender".
class CDelegatingControl : public CView
{
public:
    CDelegatingControl(const URect& size, IController* controller);
    int32_t notify(CView* sender, const char* message) override;
    IController* getController() const { return controller; }

private:
    IController* controller;
};

// A widget that is also a listener: what its controls report goes on to the
// forward listener.
class CEditor : public CView, public CControlListener
{
public:
    CEditor(const URect& size, int32_t unused, VstSampler* sampler, CControlListener* forwardListener);
    void valueChanged(CControl* control) override;
    // A drag loop of a subclass; 0 here.
    virtual int32_t trackMouse(CmObject* callback, CDrawContext* context, const UPoint& where);
    VstSampler* getSampler() const { return sampler; }

protected:
    CControlListener* forwardListener;
    VstSampler* sampler;
    void* user = nullptr;
};

// 0..1 onto min..max: max at 1 and above, else
// min + floor(v * (max - min) + 0.99999); below 0 goes below min.
int32_t denormalizeToInt(float v, int32_t min, int32_t max);
// min..max onto 0..1, clamped.
float normalizeFromInt(int32_t value, int32_t min, int32_t max);
// Milliseconds of the process's clock, by its 60-per-second tick count.
uint32_t getTickMilliseconds();
