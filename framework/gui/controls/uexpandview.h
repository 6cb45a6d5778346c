#pragma once
#include "framework/gui/values/ustringvalue.h"
#include "framework/gui/views/urackview.h"
#include "framework/gui/views/uview.h"

#include <cstdint>

class FViewNode;
class IController;
class UValue;

// A collapsible section: collapsed it shows its title strip; expanded also a
// content view below it, taken directly or built from a skin template. A
// value and clicks on the title switch it; expand views under a common
// ancestor that is aware of them act as an accordion.
class UExpandView : public UView, public URackMember
{
public:
    enum : int32_t {
        kTitle = 0x1,
        kExchange = 0x2,
        kStartExpand = 0x4,
        kStaticExpand = 0x8,
        kTitleExpand = 0x10,
    };

    UExpandView();
    // The frame's height is the title strip's.
    UExpandView(const FTypes::Rect& frame, int32_t style, const char* title, UValue* value);
    // Shares value, controller and content, each held as the source holds them.
    UExpandView(const UExpandView& other);
    ~UExpandView() override;

    // Only while neither is set.
    void setTemplate(const char* templateName, IController* controller);
    // Only while there is no content; takes over the caller's reference.
    void setContentView(UView* view);
    UView* getContentView() const { return content; }
    int32_t getCollapsedHeight() const { return collapsedHeight; }
    void setId(const char* text) { id = text ? text : ""; }
    const char* getId() const { return id.text(); }
    UValue* getValue() const { return value; }

    // False when there is nothing to expand or collapse.
    bool setExpanded(bool state) override;
    bool isExpanded() const override { return expanded; }
    // The id, else the name.
    const char* getStateName() const override;
    // A click into the title strip with the modifier keys held.
    void toggle(int32_t modifiers);

    void update(CmObject* sender, int32_t message) override;
    bool onMouseDown(const FTypes::Point& p) override;
    bool isAncestorOf(const UView* view) const override;
    bool setSubviewFrame(UView* subview, const FTypes::Rect& r, bool redraw) override;

    CM_DECLARE_CLASS(UExpandView, UView)

private:
    bool isContentShown() const;
    void placeSelf(const FTypes::Rect& r);

    int32_t style = 0;
    bool expanded = false;
    int32_t collapsedHeight = 0;
    UView* content = nullptr;
    IController* controller = nullptr;
    FTypes::String templateName;
    FTypes::String id;
    UValue* value = nullptr;
};
