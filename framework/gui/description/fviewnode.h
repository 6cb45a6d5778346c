#pragma once
#include "framework/gui/description/ftagnode.h"
#include "framework/gui/draw/ucolor.h"

class IWindowShape;
class UBrush;

// A node that becomes a view when a template is built: geometry given as
// four numbers or as a size expression, attachment to the parent's edges,
// title, tooltip, cursor and a no-focus mark.
class FViewNode : public FTagNode
{
    UI_DECLARE_FIELD_NODE(FViewNode, FTagNode, 46)
    static constexpr int32_t kMaxDepth = 10;

    bool resolve() override;

    // The nearest "template" ancestor; a template answers itself.
    virtual FViewNode* getTemplateNode() const;
    // Evaluates the size expression once; false only above the depth limit.
    virtual bool resolveRect(int32_t depth);

    URect getRect() const
    {
        return URect(position.x, position.y, UISyntax::clampAdd(position.x, width),
                     UISyntax::clampAdd(position.y, height));
    }
    // "left", "top", "right", "bottom", "width", "height"; 0 for other words.
    int32_t getReferenceValue(const char* word) const;
    // "just" of a custom control's attributes (see parseJustifyAttribute).
    static bool parseJustify(const UIAttributes& list, int32_t& bits);
    URect getBoundingRect() const;
    void collectViewNodes(std::vector<FViewNode*>& out) const;
    // The expression "left,top,width,height" as a rectangle; false when it is
    // empty, the depth passes the limit or a reference cannot be resolved.
    bool evaluateRect(const char* text, int32_t depth, URect& out);

    UPoint position;
    int32_t width = 0;
    int32_t height = 0;
    FString sizeExpression;
    int32_t attachment = 0;
    FString title;
    FString tip;
    FString cursor;
    bool noFocus = false;
};

// The view kinds. Their own attributes are read where their views are
// built; here they carry the base attributes and their fields' defaults.

UI_FIELD_NODE_KIND(FSeparatorViewNode, FViewNode, 41, int32_t style = 0; int32_t minTopLeft = 35;
    int32_t minBottomRight = 35; FString bitmap;);

class FTemplateNode : public FViewNode
{
    UI_DECLARE_FIELD_NODE(FTemplateNode, FViewNode, 47)
    FViewNode* getTemplateNode() const override { return const_cast<FTemplateNode*>(this); }
    ~FTemplateNode() override;
    // The outline its window takes: held, replaced when set again.
    void setWindowShape(IWindowShape* shape);
    IWindowShape* getWindowShape() const { return windowShape; }

    FString background;
    FString shape;
    FString scheme;
    int32_t buttons = 0;
    int32_t style = 0;
    int32_t windowKind = 0;
    int32_t backgroundStyle = 0;
    FString help;
    URect sizeLimit;

private:
    IWindowShape* windowShape = nullptr;
};

// Valid only with a "class" attribute; keeps a copy of every attribute.
class FControlNode : public FViewNode
{
    UI_DECLARE_FIELD_NODE(FControlNode, FViewNode, 48)
    ~FControlNode() override;
    bool isValid() const override;
    // The attribute's value (empty when missing); true when not empty.
    bool getAttribute(const char* attributeName, FString& out) const;
    // The attribute's value, "" when missing.
    const char* getAttributeText(const char* attributeName) const;

    UIAttributes* attributes = nullptr; // owned
};

UI_FIELD_NODE_KIND(FAlignViewNode, FViewNode, 49, int32_t style = 3;);
UI_FIELD_NODE_KIND(FAlternateViewNode, FViewNode, 50, int32_t style = 0;);
UI_NODE_KIND(FButtonNode, FViewNode, 51);
UI_FIELD_NODE_KIND(FHelpButtonNode, FViewNode, 52, FString locator;);

class FSwitchNode : public FViewNode
{
    UI_DECLARE_FIELD_NODE(FSwitchNode, FViewNode, 53)
    // The event scripts by index: 0 "onMouseover" ... 5 "onSwitchoff".
    FString* getEventScript(int32_t index);
    bool hasEventScripts() const;
    int32_t style = 1;
    int32_t just = 0;
    FString bitmap;
    FString icon;
    FString blink;
    UPoint offset;
    FString onMouseover;
    FString onMouseout;
    FString onMousedown;
    FString onMouseup;
    FString onSwitchon;
    FString onSwitchoff;
};

UI_FIELD_NODE_KIND(FCheckBoxNode, FViewNode, 54, int32_t style = 0; FString bitmap;);
UI_NODE_KIND(FRadioButtonNode, FViewNode, 55);
UI_FIELD_NODE_KIND(FRadioGroupNode, FViewNode, 56, int32_t align = 0; int32_t style = 0; int32_t spacing = 0;
    FString bitmaps;);
UI_FIELD_NODE_KIND(FScrollBarNode, FViewNode, 57, int32_t style = 0; FString bitmaps;);
UI_FIELD_NODE_KIND(FSliderNode, FViewNode, 58, int32_t style = 8; FString bitmap; FString handle; FString background;
    UPoint offset; UColor stripColor;);
UI_FIELD_NODE_KIND(FKnobNode, FViewNode, 59, int32_t style = 0; FString handle; FString background; FString bitmap;
    UPoint offset;);

class FTextDisplayNode : public FViewNode
{
    UI_DECLARE_FIELD_NODE(FTextDisplayNode, FViewNode, 60)
    ~FTextDisplayNode() override;
    virtual bool isOptionMenu() const { return false; }
    virtual int32_t getDefaultJustification() const { return 0; }
    // "style": the display words of the style, then the extra table's words.
    void writeStyle(UIAttributes& list, const UIWord* extra, int32_t extraCount) const;

    int32_t style = 0;
    int32_t just = 0;
    UBrush* background = nullptr; // owned
    int32_t displayWidth = -1;
    FString units;
};

UI_FIELD_NODE_KIND(FEditNode, FTextDisplayNode, 61);
UI_FIELD_NODE_KIND(FValueBoxNode, FTextDisplayNode, 62);
UI_NODE_KIND(FRationalBoxNode, FTextDisplayNode, 63);
UI_FIELD_NODE_KIND(FUpDownBoxNode, FViewNode, 64, int32_t style = 0;);

class FOptionMenuNode : public FTextDisplayNode
{
    UI_DECLARE_FIELD_NODE(FOptionMenuNode, FTextDisplayNode, 65)
    FOptionMenuNode() { just = 1; }
    bool isOptionMenu() const override { return true; }
    int32_t getDefaultJustification() const override { return 1; }
    URect popupRect;
};

UI_NODE_KIND(FOptionToggleNode, FTextDisplayNode, 66);
UI_FIELD_NODE_KIND(FBitmapTextDisplayNode, FTextDisplayNode, 67, FString bitmapFont;);
UI_VALID_FIELD_NODE_KIND(FImageNode, FViewNode, 68, !bitmap.isEmpty(), FString bitmap; int32_t style = 0;);
UI_FIELD_NODE_KIND(FLabelNode, FViewNode, 69, int32_t just = 1; int32_t style = 0;);
UI_FIELD_NODE_KIND(FTextViewNode, FViewNode, 70, int32_t just = 1;);
UI_FIELD_NODE_KIND(FExpandViewNode, FViewNode, 71, int32_t style = 0; FString expandTemplate; FString id;);

class FRowColumnNode : public FViewNode
{
    UI_DECLARE_FIELD_NODE(FRowColumnNode, FViewNode, 72)
    bool resolve() override;
    int32_t style = 0;
    UPoint spacingPosition;
    UPoint spacingSize;
    int32_t cellSize = -1;
    FString spacingExpression;
};

UI_NODE_KIND(FRackViewNode, FRowColumnNode, 73);
UI_VALID_FIELD_NODE_KIND(FBitmapScaleNode, FViewNode, 74, !bitmap.isEmpty() && !background.isEmpty(), FString maximum;
    int32_t style = 0; FString bitmap; FString background; UPoint offset; int32_t segmentSize = 1;);
UI_VALID_FIELD_NODE_KIND(FBitmapDisplayNode, FViewNode, 75, !bitmap.isEmpty(), FString bitmap; int32_t style = 0;);

class FFrameDecorNode : public FViewNode
{
    UI_DECLARE_FIELD_NODE(FFrameDecorNode, FViewNode, 76)
    ~FFrameDecorNode() override;
    int32_t style = 0;
    FString bgcolor;
    UBrush* background = nullptr; // owned
    int32_t mode = 0;
};

UI_FIELD_NODE_KIND(FMultiPaneNode, FViewNode, 77, int32_t style = 0; int32_t tabWidth = -1;);
UI_FIELD_NODE_KIND(FListBoxNode, FViewNode, 78, int32_t style = 0;);
UI_FIELD_NODE_KIND(FProgressBarNode, FViewNode, 79, int32_t style = 0;);
UI_NODE_KIND(FBitmapRadioButtonNode, FViewNode, 80);
UI_VALID_FIELD_NODE_KIND(FGraphicsViewNode, FViewNode, 81, !script.isEmpty(), FString script;);
UI_VALID_FIELD_NODE_KIND(FLinkViewNode, FViewNode, 82, !link.isEmpty() || !name.isEmpty(), FString link;);

class FCustomViewNode : public FViewNode
{
    UI_DECLARE_FIELD_NODE(FCustomViewNode, FViewNode, 83)
    bool resolve() override;
    UPoint spacingPosition;
    UPoint spacingSize;
    FString spacingExpression;
};

UI_FIELD_NODE_KIND(FScrollDisplayNode, FViewNode, 84, FString bitmapFont; int32_t step = 1; int32_t distance = 0;
    FString modeValue; int32_t rate = 150;);

class FTextEditorNode : public FViewNode
{
    UI_DECLARE_FIELD_NODE(FTextEditorNode, FViewNode, 85)
    ~FTextEditorNode() override;
    int32_t style = 0;
    UColor* background = nullptr; // owned
};

class FPathSelectorNode : public FViewNode
{
    UI_DECLARE_FIELD_NODE(FPathSelectorNode, FViewNode, 86)
    ~FPathSelectorNode() override;
    int32_t style = 0;
    UColor* background = nullptr; // owned
};

UI_NODE_KIND(FMatrixViewNode, FListBoxNode, 87);
UI_VALID_FIELD_NODE_KIND(FExtensibleViewNode, FViewNode, 90, !base.isEmpty() && !extension.isEmpty() && style != 0,
    int32_t style = 0; FString base; FString extension;);
UI_FIELD_NODE_KIND(FHoverPadNode, FViewNode, 91, int32_t style = 0;);
UI_NODE_KIND(FSizeHandleNode, FViewNode, 92);
