#pragma once
#include "framework/base/fstring.h"
#include "framework/gui/views/uview.h"

class UBitmap;

// A clickable link: a text (underlined, in the scheme's link colour) or a
// picture that shows its address as a tooltip and the link cursor, and asks
// gHTMLBrowser to open the address when clicked ("mailto:" addresses as a new
// mail). Without a browser object it behaves as a plain view.
class ULinkView : public UView
{
    CM_DECLARE_IDENTITY(ULinkView, UView)
public:
    ULinkView() = default;
    ULinkView(const FTypes::Rect& frame, const char* address);
    // The copy has no content view of its own.
    ULinkView(const ULinkView& other);
    ULinkView* clone() const override { return new ULinkView(*this); }

    // A link exactly as large as its label, whatever the frame's size.
    static ULinkView* createTextLink(const FTypes::Rect& frame, const char* title, const char* address);
    static ULinkView* createImageLink(const FTypes::Rect& frame, UBitmap* bitmap, const char* address);

    void setAddress(const char* text);
    const char* getAddress() const { return address.text(); }
    UView* getContentView() const { return contentView; }
    // Renames the label (the link's title); the link keeps its own name.
    void setName(const char* text) override;
    bool onMouseEnter(const FTypes::Point& p) override;
    bool onMouseDown(const FTypes::Point& p) override;

private:
    FString address;
    UView* contentView = nullptr;
};
