#pragma once
#include "framework/gui/views/uview.h"
#include "framework/xml/fattributes.h"

#include <cstdint>

class IController;
class UValue;

// A base view with an extension at one side, shown while the value is above
// 0 and built from a skin template, optionally behind a separator and
// optionally growing the view and its ancestors. It remembers the
// extension's size and inner state while the extension is closed.
class UExtensibleView : public UView
{
public:
    enum : int32_t {
        kSeparator = 0x1,
        kInverse = 0x2,
        kResize = 0x4,
        kTop = 0x8,
        kBottom = 0x10,
        kLeft = 0x20,
        kRight = 0x40,
        kFullSeparator = 0x80,
        kResetSeparator = 0x100,
        kRememberExtension = 0x200,
    };
    // Separator style bits.
    enum : int32_t {
        kSepHorizontal = 0x1,
        kSepSecondFixed = 0x8,
        kSepFirstFixed = 0x10,
        kSepInverse = 0x20,
        kSepLive = 0x40,
        kSepDefault = 0x140,
        kSepReset = 0x800,
    };

    UExtensibleView();
    UExtensibleView(const FTypes::Rect& frame, UValue* value, int32_t style, UView* baseView,
                    IController* controller, const char* templateName);
    // Shares value, controller and base view, each held as the source holds them.
    UExtensibleView(const UExtensibleView& other);
    ~UExtensibleView() override;

    // The extension: the first subview that is neither the base nor a separator.
    UView* getExtension() const;
    UView* getSeparator() const;
    UView* getBaseView() const { return baseView; }
    int32_t getStyle() const { return style; }
    const FAttributes& getRemembered() const { return remembered; }

    void update(CmObject* sender, int32_t message) override;
    bool storeAttributes(FAttributes& list) const override;
    bool loadAttributes(FAttributes& list) override;
    int32_t receiveMessage(FMessage* message) override;

    CM_DECLARE_CLASS(UExtensibleView, UView)

private:
    void extend();
    void retract();
    bool holdDrawing();
    void restoreDrawing(bool wasHeld);
    bool isHorizontalSide() const { return style & (kLeft | kRight); }
    int32_t sizeOf(const UView* view) const;
    // Grows the view and its ancestors; answers the change achieved.
    static FTypes::Point growWithAncestors(UView* view, int32_t dx, int32_t dy);

    UValue* value = nullptr;
    int32_t style = 0;
    FAttributes remembered;
    UView* baseView = nullptr;
    IController* controller = nullptr;
    FTypes::String templateName;
};
