#pragma once
#include "framework/gui/draw/ufont.h"
#include "framework/gui/draw/upen.h"
#include "framework/gui/draw/uskinbitmap.h"
#include "framework/gui/views/uscheme.h"
#include "sampler/editor/controllers/briseldialogscheme.h"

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

// Registers the skin control class "patterntext" (a text display over a
// pattern of the controller's values); the start-up initializer
// "BriselControls" runs it.
void registerBriselControlClasses();
