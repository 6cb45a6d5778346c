/*
 * Declares a scheme that answers through another scheme, its parent. The short lookups forward
 * inline here, the drawing calls in the source file. Since the getters are virtual, UScheme code
 * that runs on this object and asks it for a colour or font ends in these overrides, or in those
 * of a derived class such as UDialogScheme. The header of that class is included at the end
 * because it needs UDelegatingScheme complete as its base.
 */
#pragma once
#include "framework/base/cmobject.h"
#include "framework/base/urect.h"
#include "framework/core/ftypesstring.h"
#include "framework/gui/draw/ucolor.h"
#include "framework/gui/draw/ufont.h"
#include "framework/gui/draw/upen.h"
#include "framework/gui/views/uscheme.h"

#include <cstdint>
#include <vector>

class UDrawPort;
class UValue;
class UView;

// Forwards to a parent scheme (counted), so it follows whatever changes the
// parent; the frames, text, cross and check drawings run here on the
// parent's colours.
class UDelegatingScheme : public UScheme
{
public:
    // Takes a reference of its own; the caller keeps the one it had.
    explicit UDelegatingScheme(UScheme* parent = nullptr);
    UDelegatingScheme(const UDelegatingScheme& other);
    ~UDelegatingScheme() override;

    // Not counted for the caller: the pointer holds good only while this scheme or another owner
    // keeps its reference.
    UScheme* getParent() const { return parent; }

    const UColor& getColor(int32_t index) const override { return parent->getColor(index); }
    // Returned by reference without a copy: a caller that alters the brush alters the very object
    // the parent handed out. The same goes for getPen and getFont.
    UBrush& getBrush(int32_t index) override { return parent->getBrush(index); }
    UPen& getPen(int32_t index) override { return parent->getPen(index); }
    UFont& getFont(int32_t index) override { return parent->getFont(index); }
    bool findColor(const char* name, UColor& out) const override { return parent->findColor(name, out); }
    UView* createControl(int32_t kind, const FTypes::Rect& frame, int32_t style, UValue* value,
                         const char* title) override;
    bool drawElement(UDrawPort& port, const FTypes::Rect& r, int32_t kind, const char* title) override;
    int32_t getMetric(int32_t index) const override { return parent->getMetric(index); }
    // The value is not kept in this scheme but given to the parent, where other schemes on the
    // same parent look as well.
    void setMetric(int32_t index, int32_t value) override { parent->setMetric(index, value); }
    bool usesThemeGround() const override { return parent->usesThemeGround(); }
    void drawFieldFrame(UDrawPort& port, const FTypes::Rect& r, bool flag) override;
    void drawGroupBox(UDrawPort& port, const FTypes::Rect& r, const char* title) override;
    void drawGroupBoxInset(UDrawPort& port, const FTypes::Rect& r, const char* title) override;
    void drawButtonFace(UDrawPort& port, const FTypes::Rect& r) override;
    void drawButtonFacePressed(UDrawPort& port, const FTypes::Rect& r) override;
    void drawTextFieldFrame(UDrawPort& port, const FTypes::Rect& r) override;
    void drawInactiveFieldFrame(UDrawPort& port, const FTypes::Rect& r) override;
    void drawBevel(UDrawPort& port, const FTypes::Rect& r) override;
    void drawBevelPressed(UDrawPort& port, const FTypes::Rect& r) override;
    void drawTabPane(UDrawPort& port, const FTypes::Rect& r, bool top) override;
    void drawTopTab(UDrawPort& port, const FTypes::Rect& r, bool front, int32_t reserved) override;
    void drawBottomTab(UDrawPort& port, const FTypes::Rect& r, bool front, int32_t reserved) override;
    void drawSeparator(UDrawPort& port, const FTypes::Rect& r) override;
    void drawSeparatorBar(UDrawPort& port, const FTypes::Rect& r, bool vertical) override;
    void drawValueBar(UDrawPort& port, const FTypes::Rect& r, float fraction, const char* text) override;
    void drawBar(UDrawPort& port, const FTypes::Rect& r, float fraction, const char* text, const UBrush& barBrush,
                 const UFont& font) override;
    void drawRaisedFrame(UDrawPort& port, const FTypes::Rect& r) override;
    void drawSortMarker(UDrawPort& port, const FTypes::Point& origin, bool down) override;
    void drawHeaderCell(UDrawPort& port, const FTypes::Rect& r, int32_t state) override;
    void drawHeaderText(UDrawPort& port, const FTypes::Rect& r, const char* text) override;
    void drawSortIndicator(UDrawPort& port, const FTypes::Rect& r, bool descending) override;
    void measureMenuItem(const MenuItemInfo& item, FTypes::Point& size) override;
    void drawMenuItem(const MenuItemInfo& item, UDrawPort& port, const FTypes::Rect& r, int32_t state) override;
    // Not forwarded: this scheme stores no colours to load, and asking it does not make the parent
    // reload its own.
    bool loadSystemColors() override { return false; }
    bool loadSystemFonts() override { return false; }

    CM_DECLARE_CLASS(UDelegatingScheme, UScheme)

private:
    // One counted reference, taken in both constructors and given back in the destructor; no
    // method changes it in between.
    UScheme* parent = nullptr;
};

// The classes made on this one, for the callers of this header.
#include "framework/gui/views/udialogscheme.h"
