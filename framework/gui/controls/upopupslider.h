#pragma once
#include "framework/core/fcontroller.h"
#include "framework/gui/views/upopupwindow.h"

#include <cstdint>

class UValue;

// A borderless window holding one slider that edits a value for the length
// of one mouse press: it opens next to the click, hides the pointer and puts
// it on the handle, tracks the drag and goes away at the release, putting the
// pointer back where it was. At most one is open. Main thread.
class UPopupSlider : public UPopupWindow, public IController
{
public:
    enum : int32_t { kVerticalStyle = 0x1 };
    static constexpr int32_t kLength = 150;
    static constexpr int32_t kThickness = 20;
    // Builds a skin template's view with the controller; the skin builder
    // installs it. Null: no templates, the scheme's slider is used.
    using TemplateBuilder = UView* (*)(const char* templateName, IController* controller);
    static void setTemplateBuilder(TemplateBuilder builder) { templateBuilder = builder; }

    UPopupSlider(UValue* value, int32_t style);
    UPopupSlider();
    UPopupSlider(const UPopupSlider& other);
    ~UPopupSlider() override;

    // Shows a pop-up slider for the value at the global point and runs the
    // whole edit. The view, when given, stays alive for the edit and loses
    // the focus after it.
    static void open(UView* view, const FTypes::Point& where, UValue* value, int32_t style);
    // Where a pop-up of that size opened at the point goes on a screen whose
    // usable area is the rectangle.
    static FTypes::Point place(const FTypes::Point& where, int32_t width, int32_t height, int32_t style,
                               const FTypes::Rect& screen);
    // The pop-up open now, or null.
    static UPopupSlider* getOpen() { return current; }

    void close() override;
    void update(CmObject* sender, int32_t message) override;

    // While its template is built: the value answers to "popupSlider"; the
    // slider bound to it becomes the pop-up's slider.
    CmObject* findValue(const char* name) override;
    UView* viewCreated(UView* view, FViewNode* node) override;

    UView* getSlider() const { return slider; }
    const FTypes::Point& getSavedMousePosition() const { return savedMousePosition; }
    // Remembers where the pointer is and moves it onto the slider's handle.
    void moveMouseToHandle(int32_t style);

    CM_DECLARE_CLASS(UPopupSlider, UPopupWindow)

private:
    UView* slider = nullptr;
    UValue* value = nullptr;
    FTypes::Point savedMousePosition;
    static inline UPopupSlider* current = nullptr;
    static inline TemplateBuilder templateBuilder = nullptr;
};
