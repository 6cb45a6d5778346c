#pragma once
#include "framework/base/urect.h"

#include <cstdint>

class FViewNode;
class IController;
class UColor;
class UView;

// The custom control classes that skins name in their control nodes. The
// views and controls below the skin builder register theirs here at start-up;
// the builder looks here after its own list. The node is the builder's, read
// through the reader it installs. Main thread; registration also while the
// program loads.
using UControlClassFactory = UView* (*)(FViewNode* node, IController* controller);

namespace UControlClasses {
// A later entry of a name is found after an earlier one.
void add(const char* name, UControlClassFactory factory);
// Null for an unknown name.
UControlClassFactory find(const char* name);
int32_t getCount();

// A style word of a control class and its bits.
struct StyleWord
{
    const char* word;
    int32_t bits;
};
// The bits of every word that occurs in the text as a whole word (no letter
// right before or after it), ORed.
int32_t parseStyleWords(const char* text, const StyleWord* words, int32_t count);
} // namespace UControlClasses

// What a factory below the builder reads of a skin node. The builder installs one.
class IControlNodeReader
{
public:
    virtual ~IControlNodeReader() = default;

    // The installed reader, or null. Not owned.
    static IControlNodeReader* get();
    static void set(IControlNodeReader* reader);

    // The attribute's text, or null when absent.
    virtual const char* getAttribute(FViewNode* node, const char* name) = 0;
    virtual URect getRect(FViewNode* node) = 0;
    virtual const char* getName(FViewNode* node) = 0;
    // A colour text, a palette name or a scheme colour name; false, the
    // output unchanged, when it is none.
    virtual bool parseColor(const char* text, UColor& out) = 0;
};

// Builds the view of a skin template for views that make their content on
// demand. The builder installs it; without it nothing is built.
namespace UViewTemplates {
using Builder = UView* (*)(const char* templateName, IController* controller, UView* parent);
void setBuilder(Builder builder);
// A new view with one reference for the caller, or null.
UView* build(const char* templateName, IController* controller, UView* parent);
} // namespace UViewTemplates
