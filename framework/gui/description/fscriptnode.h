/*
 * Declares a tag node that holds script text together with a counted reference to the compiled
 * form of that text.
 */
#pragma once
#include "framework/base/cmobject.h"
#include "framework/gui/description/ftagnode.h"
#include "framework/gui/draw/ucolor.h"

class UBitmap;
class UBitmapCollection;
class UBitmapFont;
class UComplexWindowShape;
class UCursor;
class UFont;

class FScriptNode : public FTagNode
{
    UI_DECLARE_NODE(FScriptNode, FTagNode, 28)
    ~FScriptNode() override;
    void readAttributes(const UIAttributes& list) override;
    void setText(const char* text) override;
    const char* getText() const override { return script.text(); }
    bool read(FStream& stream) override;
    bool write(FStream& stream) const override;

    void appendText(const char* text, int32_t length);
    // May be called repeatedly, since the pointer is null after the first release.
    void releaseScript();

    // Code that assigns this directly must call releaseScript itself.
    FString script;
    CmObject* compiled = nullptr; // the engine's compiled script, counted
};
