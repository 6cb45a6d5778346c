#pragma once
#include "framework/gui/draw/ufont.h"
#include "framework/gui/draw/upen.h"
#include "framework/gui/draw/uskinbitmap.h"
#include "framework/gui/views/uscheme.h"

// The editor's application scheme: the skin's fonts, colours and brushes,
// with skinned scroll bars when the skin's "scrollbar" collection has more
// than 11 bitmaps and the skin does not ask for "Use Native Scrollbars".
// Follows skin changes. Main thread.
class BriselScheme : public UScheme, public ISkinDependent
{
    CM_DECLARE_IDENTITY(BriselScheme, UScheme)
public:
    BriselScheme();
    ~BriselScheme() override;
    BriselScheme* clone() const override { return nullptr; }

    UView* createControl(int32_t kind, const FTypes::Rect& frame, int32_t style, UValue* value,
                         const char* title) override;
    // The progress bar from the skin's "progressBar": two stacked frames,
    // the lower one filled, the upper one empty; below 0 a plain fill.
    void drawValueBar(UDrawPort& port, const FTypes::Rect& r, float fraction, const char* text) override;
    // The skin's folder icon becomes the icon dictionary's.
    virtual void loadIcons();
    void skinChanged() override { loadIcons(); }

    // The process's editor scheme: the application scheme, made on first
    // use together with the dialog scheme over it.
    static BriselScheme* getInstance();
    // The editor scheme becomes the current one (made when missing).
    static void makeCurrent();
    // Dialogs' scheme over the editor scheme.
    static UScheme* getDialogInstance();

    USkinBitmapCollection& getScrollBitmaps() { return scrollBitmaps; }
    USkinBitmap& getFolderIcon() { return folderIcon; }

private:
    USkinBitmapCollection scrollBitmaps { "scrollbar" };
    USkinBitmap folderIcon { "folderIcon" };
    USkinBitmap progressBitmap { "progressBar" };
};

// The scheme dialogs are built under: the parent's look with a font and a
// brush of its own (font 9, colour and brush 28), and never skinned scroll
// bars.
class BriselDialogScheme : public UDialogScheme
{
    CM_DECLARE_IDENTITY(BriselDialogScheme, UDialogScheme)
public:
    explicit BriselDialogScheme(UScheme* parent);
    BriselDialogScheme* clone() const override { return nullptr; }

    static constexpr int32_t kDialogFont = 9;
    static constexpr int32_t kDialogBrush = 28;

    const UColor& getColor(int32_t index) const override;
    UBrush& getBrush(int32_t index) override;
    UFont& getFont(int32_t index) override;
    UView* createControl(int32_t kind, const FTypes::Rect& frame, int32_t style, UValue* value,
                         const char* title) override;
    // The skin's label and field colours are made for its own dialog ground
    // ("dialogback"), not the theme's light one.
    bool usesThemeGround() const override { return false; }

private:
    UFont font;
    UBrush brush { 1 };
};

// Registers the skin control class "patterntext" (a text display over a
// pattern of the controller's values); the start-up initializer
// "BriselControls" runs it.
void registerBriselControlClasses();
