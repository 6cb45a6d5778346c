/*
 * Declares the root node of a description tree, whose section getters create what is missing and
 * whose replace methods swap a section for another.
 */
#pragma once
#include "framework/base/cmobject.h"
#include "framework/gui/description/fdescriptionnodes.h"

#include <vector>

class FFileSystem;
class FPath;
class FStream;
class FTemplateNode;
class IProgressHook;
class UAnimation;
class UBitmap;
class UBitmapCollection;
class UBitmapFont;
class UComplexWindowShape;
class UCursor;
class UIDescription;
class UScheme;

// The root of a description tree: it knows its description and caches its
// six sections, each a child made on first request.
class FSkinNode : public FTagNode
{
    UI_DECLARE_NODE(FSkinNode, FTagNode, 2)
    UIDescription* getDescription() const override { return description; }

    FTagNode* getHeader();
    FTagNode* getResources();
    FTagNode* getScheme();
    FTagNode* getTemplates();
    FTagNode* getScripts();
    FTagNode* getDefinitions();
    // Returns the cache as it stands and creates nothing, so the result can be null.
    FTagNode* peekHeader() const { return header; }
    void replaceHeader(FTagNode* node);
    void replaceScheme(FTagNode* node);

    // The lookup that climbs from a node through its parents ends at this pointer.
    UIDescription* description = nullptr;
    // This and the five below point at children that the base class deletes; they own nothing.
    FTagNode* header = nullptr;
    FTagNode* resources = nullptr;
    FTagNode* scheme = nullptr;
    FTagNode* templates = nullptr;
    FTagNode* scripts = nullptr;
    FTagNode* definitions = nullptr;

private:
    FTagNode* section(FTagNode*& cache, int32_t type);
};
