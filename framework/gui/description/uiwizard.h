#pragma once
#include "framework/base/cmobject.h"
#include "framework/base/cmvariant.h"
#include "framework/base/fstring.h"

#include <vector>

class FFileSystem;
class FPath;
class IController;
class ISkinDependent;
class FTagNode;
class FViewNode;
class FTemplateNode;
class UWindow;
class UIDescription;
class UResource;
class UScheme;
class UValue;
class UView;

// Makers of views, controls and schemes that skins name by class.
using UIViewClassFactory = UView* (*)(FViewNode* node, IController* controller);
using UIControlClassFactory = UView* (*)(FViewNode* node, IController* controller);
using UISchemeClassFactory = UScheme* (*)(FTagNode* node);

// A variable of a template build: a name (kept alive by the node that pushed
// it) and a value, an integer for loops or a text.
class UIWizardVariable : public CmObject
{
public:
    UIWizardVariable() = default;
    UIWizardVariable(const char* name, const CmVariant& value)
        : name(name)
        , value(value)
    {
    }
    UIWizardVariable(const UIWizardVariable& other) = default;

    const char* name = nullptr;
    CmVariant value;

    CM_DECLARE_CLASS(UIWizardVariable, CmObject)
};

// The skin builder: the description in force, the error of the last parse,
// the condition symbols, the variables of a build and the skin dependents.
// One is the application's (getInstance); each description service owns one
// of its own. Main thread only.
class UIWizard : public CmObject
{
public:
    // Include files nest two levels below the top file.
    static constexpr int32_t kMaxIncludeDepth = 2;

    UIWizard();
    UIWizard(const UIWizard&) = delete;
    UIWizard& operator=(const UIWizard&) = delete;
    ~UIWizard() override;

    // The process's builder, made on first use.
    static UIWizard* getInstance();
    // The process's builder, or null; never makes one.
    static UIWizard* peekInstance();
    // Releases the process's builder (shut-down).
    static void destroyInstance();
    // The description of the current builder.
    static UIDescription* getCurrentDescription();
    // The builder the shell's template dialogs build from: the process's,
    // unless a description service runs a dialog of its own builder. Set
    // answers the one it replaces.
    static UIWizard* getShellBuilder();
    static UIWizard* setShellBuilder(UIWizard* wizard);

    // The description in force; an empty one is made when there is none.
    UIDescription* getDescription();
    UIDescription* peekDescription() const { return description; }
    // True when the skin was read and is now in force.
    bool loadSkin(FPath* path);
    // Told with the header's "Skin-Name" (empty when missing) after a skin
    // file or resource was loaded; the colour themes above install it.
    using SkinLoadedHook = void (*)(const char* skinName);
    static void setSkinLoadedHook(SkinLoadedHook hook);
    // The file system in which the skin's description lies and its name there.
    FFileSystem* openSkinFileSystem(FPath* skinPath, FPath& innerPath);
    // A new description (one reference), or null.
    UIDescription* parseDescription(FFileSystem* system, FPath* path, int32_t depth);
    // A new description from text; null when it does not parse.
    UIDescription* parseText(const char* text, int32_t length, bool finish);
    void setDescription(UIDescription* newDescription);
    bool loadSkinResource(UResource* resource);
    bool loadDescriptionResource(UResource* resource, bool merge);
    void loadDescriptionText(const char* text);
    FTagNode* loadTemplateText(const char* text);
    bool removeTemplate(FTagNode* templateNode);
    bool reloadDescription();
    int32_t receiveMessage(FMessage* message) override;

    void notifySkinDependents();
    void addSkinDependent(ISkinDependent* dependent);
    void removeSkinDependent(ISkinDependent* dependent);
    int32_t getSkinDependentCount() const { return int32_t(dependents.size()); }
    void reportValidationError();

    const char* getErrorText() const { return errorText.text(); }
    const char* getErrorContext() const { return errorContext.text(); }

    // Conditions and variables
    void define(const char* symbol);
    void undefine(const char* symbol);
    bool isDefined(const char* symbol) const;
    void clearSymbols();
    // A "set" node's symbol for the time of its subtree: defined at the
    // start; at the end it is back as it was, so a symbol defined before
    // the node stays defined. The start answers the earlier state.
    bool beginSymbolScope(const char* symbol);
    void endSymbolScope(const char* symbol, bool wasDefined);
    int32_t getSymbolCount() const { return int32_t(symbols.size()); }
    bool evaluateCondition(const char* condition, IController* controller);
    // The text itself with no variables, else the substituted copy (valid
    // until the next substitution).
    const char* substitute(const char* text);
    void pushVariable(UIWizardVariable* variable);
    // The top variable with the stack's reference, or null.
    UIWizardVariable* popVariable();
    // Defines "Language:Asia" when the translator's language is Japanese,
    // Chinese or Korean.
    void applyLanguageSymbols();

    // The process-wide lists of named makers; a later entry of a name is
    // found after an earlier one.
    static void registerViewClass(const char* name, UIViewClassFactory factory);
    static void registerControlClass(const char* name, UIControlClassFactory factory);
    static void registerSchemeClass(const char* name, UISchemeClassFactory factory);
    static UIViewClassFactory findViewClass(const char* name);
    static UIControlClassFactory findControlClass(const char* name);
    static UISchemeClassFactory findSchemeClass(const char* name);

    // Building templates into views (main thread)

    // The template of the description in force built for the controller,
    // into the target view when one is given (its earlier subviews go);
    // null without a description or such a template. A new view carries one
    // reference for the caller.
    UView* createView(const char* templateName, IController* controller, UView* target);
    // A template that is being built already (named by itself through its
    // views) builds nothing.
    UView* buildView(FTemplateNode* templateNode, IController* controller, UView* target);
    // The node's children built into the parent.
    void buildChildren(UView* parent, FTagNode* node, IController* controller);
    // The view of one node without its children, added to the parent when
    // there is one (else one reference for the caller); null when the node
    // makes no view.
    UView* createNodeView(UView* parent, FViewNode* node, IController* controller);
    // Builds the template under the dialog scheme and runs it as a modal
    // dialog; true when the template was found and built.
    bool runTemplateDialog(const char* templateName, IController* controller, int32_t style, const char* title,
                           int32_t margin);
    // The template in a document window that is shown (not run).
    UWindow* openTemplateWindow(const char* templateName, IController* controller, int32_t style, const char* title,
                                int32_t margin);
    // Adds the view, fits the window around it with the margin (negative:
    // the scheme's margin) and makes that the window's smallest size.
    static void placeInWindow(UView* view, UWindow* window, int32_t margin);
    // How deep templates nest through their "view" nodes at most.
    static constexpr int32_t kMaxTemplateNesting = 32;
    // What one build may make: views and loop passes together. Loops and
    // templates that name each other multiply; no real skin comes near this.
    // A build that passes it stops, answers null and leaves its error (the
    // template and the line) in getErrorText and getErrorContext.
    static constexpr int64_t kMaxBuildSteps = 100000;
    // True when the last build stopped at that limit.
    bool wasBuildStopped() const { return buildStopped; }
    // The value a node binds by its (substituted) name: "ctrl:" and "glob:"
    // names first, then the controller's. A reference the caller must
    // release comes back in owned as well.
    UValue* findNodeValue(FViewNode* node, IController* controller, UValue*& owned);
    // The builder whose build runs now (control classes build with it), else
    // the process's builder.
    static UIWizard* getBuilding();

    CM_DECLARE_CLASS_ABSTRACT(UIWizard, CmObject)

private:
    class BuildScope;
    // Takes steps from the build's budget; false (and the build stopped, its
    // error set) when they are not left.
    bool spendBuildSteps(const FTagNode* node, int64_t steps, bool loop);

    UIDescription* description = nullptr;
    FString errorText;
    FString errorContext;
    std::vector<FString> symbols;
    std::vector<UIWizardVariable*> variables;
    FString substitution;
    std::vector<ISkinDependent*> dependents;
    std::vector<FTemplateNode*> building;
    int32_t buildDepth = 0;
    int64_t buildSteps = 0;
    bool buildStopped = false;
};

// The builder whose description the toolkit's resource objects consult.
extern UIWizard* gCurrentWizard;
