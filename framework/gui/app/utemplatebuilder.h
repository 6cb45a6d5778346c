#pragma once
#include "framework/base/fstring.h"
#include "framework/base/urect.h"

#include <cstdint>

class CmObject;
class FViewNode;
class IController;
class IWindowShape;
class UView;

// What a skin template says about the dialog it becomes.
struct UTemplateInfo
{
    int32_t buttons = 0; // 0x1 OK, 0x2 Cancel
    int32_t style = 0;
    FString title;
    FString help;
    URect sizeLimit;
};

// The skin builder as the shell reaches it: the builder lies above the
// shell and installs itself when it loads. Main thread.
class UTemplateBuilder
{
public:
    virtual ~UTemplateBuilder() = default;
    // The template built for the controller (one reference), or null.
    virtual UView* buildTemplate(const char* templateName, IController* controller) = 0;
    // False when the description in force has no such template.
    virtual bool getTemplateInfo(const char* templateName, UTemplateInfo& out) = 0;
    // The name of a node the builder hands a controller.
    virtual const char* getNodeName(FViewNode* node) = 0;
    // Adds the templates of a description text to the description in force.
    virtual void loadDescriptionText(const char* text) = 0;
    // A template of a description text built by a builder of its own, not
    // the skin's; that builder (one reference, in keeper) holds the view's
    // resources, so it goes after the view. Null when the text does not
    // parse or holds no such template; keeper is then null too.
    virtual UView* buildFromText(const char* text, const char* templateName, IController* controller,
                                 CmObject*& keeper) = 0;

    // The window shape of the template of that name; null when it has none.
    virtual IWindowShape* getTemplateShape(const char* /*templateName*/) { return nullptr; }

    static UTemplateBuilder* get() { return installed; }
    static void set(UTemplateBuilder* builder) { installed = builder; }

private:
    static inline UTemplateBuilder* installed = nullptr;
};
