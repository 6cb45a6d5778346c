#pragma once
#include "framework/base/cmobject.h"
#include "framework/gui/description/fscriptnode.h"
#include "framework/gui/description/ftagnode.h"
#include "framework/gui/draw/ucolor.h"
#include "framework/gui/views/ischemesection.h"

class UBitmap;
class UBitmapCollection;
class UBitmapFont;
class UComplexWindowShape;
class UCursor;
class UFont;

// The node classes of the skin description that are not views: comments,
// the root and its sections, header entries, resources, the scheme's
// colours, sizes and fonts, definitions, scripts, frames and the nodes that
// steer how templates are built.

class FCommentNode : public FTagNode
{
    UI_DECLARE_NODE(FCommentNode, FTagNode, 1)
    FCommentNode() = default;
    explicit FCommentNode(const char* text) { setName(text); }
    void readAttributes(const UIAttributes& list) override;
    void writeAttributes(UIAttributes& list) const override;
};

UI_NODE_KIND(FHeaderNode, FTagNode, 3);
UI_FIELD_NODE_KIND(FInfoNode, FTagNode, 4, FString value;);

// The file path is kept in the name field.
class FIncludeNode : public FTagNode
{
    UI_DECLARE_NODE(FIncludeNode, FTagNode, 5)
    void readAttributes(const UIAttributes& list) override;
    void writeAttributes(UIAttributes& list) const override;

    FString condition;
};

UI_NODE_KIND(FTranslationsNode, FIncludeNode, 26);
UI_NODE_KIND(FResourcesNode, FTagNode, 6);

class FResNode : public FTagNode
{
    UI_DECLARE_FIELD_NODE(FResNode, FTagNode, 7)
    bool isValid() const override { return !path.isEmpty(); }

    bool isReference() const;
    bool isTemporary() const;

    FString path;
};

class FBitmapNode : public FResNode
{
    UI_DECLARE_FIELD_NODE(FBitmapNode, FResNode, 8)
    ~FBitmapNode() override;

    // Keeps the new bitmap (the caller's reference passes), releases the old.
    void setBitmap(UBitmap* b);
    UBitmap* getBitmap() const { return bitmap; }
    // Forgets the bitmap without releasing it.
    void detachBitmap() { bitmap = nullptr; }
    const UColor* getMask() const { return mask; }

    UColor* mask = nullptr; // owned
    int16_t alpha = -1;
    UBitmap* bitmap = nullptr; // counted
};

UI_VALID_FIELD_NODE_KIND(FFilmStripNode, FBitmapNode, 9, !path.isEmpty() && framecount > 0, int32_t framecount = 0;
    int32_t defaultframe = 0; int32_t framealign = 0; int32_t interval = 100;);
UI_FIELD_NODE_KIND(FDynamicBitmapNode, FBitmapNode, 10, int32_t style = 0; URect center;);
UI_FIELD_NODE_KIND(FThemeBitmapNode, FBitmapNode, 11, FString group;);

class FCollectionNode : public FTagNode
{
    UI_DECLARE_NODE(FCollectionNode, FTagNode, 12)
    ~FCollectionNode() override;

    UBitmapCollection* collection = nullptr; // counted
};

UI_VALID_FIELD_NODE_KIND(FSectionNode, FBitmapNode, 13, !path.isEmpty() && !rect.isEmpty(), URect rect;);

class FCursorNode : public FResNode
{
    UI_DECLARE_NODE(FCursorNode, FResNode, 14)
    ~FCursorNode() override;
    void readAttributes(const UIAttributes& list) override;

    UCursor* cursor = nullptr; // counted
};

class FAnimationNode : public FTagNode
{
    UI_DECLARE_FIELD_NODE(FAnimationNode, FTagNode, 15)
    ~FAnimationNode() override;

    const char* getBitmapName() const;
    const char* getClassName() const;
    int32_t getPlayMode() const { return mode & 0xF; }

    int16_t mode = 0;
    UIAttributes* attributes = nullptr; // owned
};

class FBitmapFontNode : public FTagNode
{
    UI_DECLARE_FIELD_NODE(FBitmapFontNode, FTagNode, 17)
    ~FBitmapFontNode() override;

    // Applies the "charwidth" pairs to the font.
    void parseCharWidths(UBitmapFont* target) const;
    // The font of the "fallback" text; null when the text is empty.
    UFont* makeFallbackFont() const;

    FString bitmapName;
    FString chars;
    FString charwidth;
    FString fallback;
    int16_t columns = 1;
    int16_t givenwidth = 0;
    UBitmapFont* font = nullptr; // counted
    UFont* fallbackFont = nullptr; // owned
};

class FShapeNode : public FTagNode
{
    UI_DECLARE_NODE(FShapeNode, FTagNode, 18)
    ~FShapeNode() override;

    UComplexWindowShape* shape = nullptr; // counted
};

UI_VALID_FIELD_NODE_KIND(FAreaNode, FTagNode, 19, !bitmapName.isEmpty(), FString bitmapName; UPoint offset;
    int32_t attach = 0;);
UI_FIELD_NODE_KIND(FPresetNode, FResNode, 20, int32_t flags = 0;);
// The "scheme" section; a scheme exports its standard entries into it.
class FSchemeNode : public FTagNode, public ISchemeSection
{
    UI_DECLARE_NODE(FSchemeNode, FTagNode, 21)
    void removeEntries(Kind kind) override;
    void addColor(const char* name, const UColor& color) override;
    void addSize(const char* name, int32_t value) override;
    void addFont(const char* name, const UFont& font) override;
};
UI_FIELD_NODE_KIND(FColorNode, FTagNode, 22, UColor color;);
UI_FIELD_NODE_KIND(FSizeNode, FTagNode, 23, int32_t value = 0;);
UI_NODE_KIND(FScriptsNode, FTagNode, 27);
UI_NODE_KIND(FDefinitionsNode, FTagNode, 29);
UI_FIELD_NODE_KIND(FDefinitionNode, FTagNode, 30, int32_t value = 0;);

// The items of a customisable view's settings.
UI_FIELD_NODE_KIND(FCustomSettingsNode, FTagNode, 31, int32_t style = 0; FString title; FString category;);
UI_FIELD_NODE_KIND(FCustomItemNode, FTagNode, 32, FString title; FString alternative; FString group; int32_t style = 0;
    FString condition; FString command; FString shortcut;);
UI_FIELD_NODE_KIND(FCustomGroupNode, FTagNode, 33, FString parentName; int32_t style = 0; int32_t attach = 0;);
UI_NODE_KIND(FTemplatesNode, FTagNode, 34);

// Writing a frame clears its style's two lowest bits.
UI_FIELD_NODE_KIND(FFrameNode, FTagNode, 35, int32_t width = 0; int32_t height = 0; int32_t margin = 0;
    int32_t spacing = 0; int32_t attach = 0; mutable int32_t style = 0; FString title;);
UI_NODE_KIND(FFrameRowNode, FFrameNode, 36);
UI_NODE_KIND(FFrameColNode, FFrameNode, 37);

class FFontNode : public FTagNode
{
    UI_DECLARE_FIELD_NODE(FFontNode, FTagNode, 38)
    bool isValid() const override { return !face.isEmpty() || !name.isEmpty(); }

    bool getFont(UFont& out) const;
    bool findFontInTable(UFont& out) const;
    bool findFontById(UFont& out) const;
    bool getSchemeFont(UFont& out) const;
    // The font of the nearest "font" ancestor of the node.
    static bool findFontFor(const FTagNode* node, UFont& out);
    void setFromFont(const UFont& font);

    FString face;
    int32_t size = 12;
    int16_t style = 0;
    int32_t mode = 0;
    UColor color;
};

// The condition is kept in the name field.
class FVariantNode : public FTagNode
{
    UI_DECLARE_NODE(FVariantNode, FTagNode, 39)
    void readAttributes(const UIAttributes& list) override;
    void writeAttributes(UIAttributes& list) const override;
};

UI_NODE_KIND(FControllerNode, FTagNode, 40);

// The value is kept in the data field.
class FPropertyNode : public FTagNode
{
    UI_DECLARE_NODE(FPropertyNode, FTagNode, 42)
    void readAttributes(const UIAttributes& list) override;
    void writeAttributes(UIAttributes& list) const override;
};

// The variable name is kept in the name field.
class FForLoopNode : public FTagNode
{
    UI_DECLARE_NODE(FForLoopNode, FTagNode, 43)
    void readAttributes(const UIAttributes& list) override;
    void writeAttributes(UIAttributes& list) const override;

    UPoint range;
    UPoint offset;
    FString condition;
    int32_t step = 1;
    int32_t style = 0;
};

// The symbol is kept in the name field.
class FConditionNode : public FTagNode
{
    UI_DECLARE_NODE(FConditionNode, FTagNode, 44)
    void readAttributes(const UIAttributes& list) override;
    void writeAttributes(UIAttributes& list) const override;
};

UI_FIELD_NODE_KIND(FMutableNode, FTagNode, 45, FString variable; FString setting;);
UI_FIELD_NODE_KIND(FColumnListNode, FTagNode, 88, int32_t style = 0; FString autosave;);
UI_FIELD_NODE_KIND(FColumnNode, FTagNode, 89, FString title; int32_t width = 0; int32_t minwidth = 0; FString tip;
    int32_t style = 0; int32_t just = 1; int32_t disable = 0;);
