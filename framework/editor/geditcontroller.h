#pragma once
#include "framework/base/cmlinkedlist.h"
#include "framework/base/fstring.h"
#include "framework/base/upoint.h"
#include "framework/base/urect.h"
#include "framework/core/fcontroller.h"
#include "framework/editor/geditunitcontroller.h"
#include "framework/gui/views/uview.h"

#include <cstdint>

class FDefaults;
class GAction;
class GActionProcessor;
class GEditController;
class GTool;
class GViewer;
class UBaseView;
class UContextMenu;
class UDocWindow;
class UMenu;
class URadioGroup;
class UIntValue;
class UWindow;
class UWindowController;

// The controller of an editor window: it builds the window, owns its undo
// processor, holds the units (one of them active) and passes the window's
// messages and commands to them. Answers: 1 handled, -1 refused, 0 not
// handled; a unit's 2 asks for the action to be performed through the undo
// processor. Main thread.
class GEditController : public CmObject, public IController
{
    CM_DECLARE_IDENTITY(GEditController, CmObject)
public:
    enum : uint32_t {
        kNoContextCommands = 0x1,
        kNoActionProcessor = 0x2,
    };
    static constexpr int32_t kToolValueTag = 500000;

    GEditController();
    GEditController(const GEditController&) = delete;
    GEditController& operator=(const GEditController&) = delete;
    ~GEditController() override;
    GEditController* clone() const override { return nullptr; }

    int32_t receiveMessage(FMessage* message) override;
    bool storeAttributes(FAttributes& list) const override;
    bool loadAttributes(FAttributes& list) override;

    // IController.
    void attach() override { incRef(); }
    void detach() override { decRef(); }
    CmObject* getObject() override { return this; }
    int32_t notify(FMessage* message) override;
    CmObject* findValue(const char* name) override;
    bool checkCondition(const char* condition) override;
    UView* createControl(FViewNode* node, CmObject* description) override;
    UView* viewCreated(UView* view, FViewNode* node) override;
    bool storeViewState(FAttributes& list) const { return storeAttributes(list); }
    bool loadViewState(FAttributes& list) { return loadAttributes(list); }

    // The caller shows the window.
    virtual UDocWindow* createWindow(const FTypes::Rect& rect, uint32_t style);
    virtual UBaseView* createContentView(const FTypes::Rect& rect);
    virtual UView* createToolbar();
    virtual UView* createMainView(const FTypes::Rect& rect);
    virtual void getSizeLimits(FTypes::Rect& rect);
    virtual void windowResized(const FTypes::Rect& /*oldSize*/, const FTypes::Rect& /*client*/) {}
    virtual bool getWindowName(FString& text);
    virtual bool getDefaultsName(FString& name, int32_t& version);
    virtual void updateWindowName();
    virtual bool getHelpLocator(FString& text);
    virtual bool addUnit(GEditUnitController* unit);
    virtual bool removeUnit(GEditUnitController* unit);
    virtual bool setActiveUnit(GEditUnitController* unit);
    // None with kNoActionProcessor; else the own, else the global one.
    virtual GActionProcessor* getActionProcessor();
    // Takes over the caller's reference.
    virtual GActionProcessor* setActionProcessor(GActionProcessor* processor);
    virtual void setTracking(bool /*state*/) {}
    virtual bool activateWindow(bool active);
    virtual bool installToolbar(UView* toolbar, UView* contentView);
    virtual void setTool(GTool* tool);
    // Tool commands of category "Tool": a tool by number, the next or
    // previous one, one by its command name; repeating the current one
    // cycles its options.
    virtual bool interpretToolCommand(GAction* action, bool checkOnly);

    // The tool value changed (message 1), or a tool's option (any message).
    void update(CmObject* sender, int32_t message) override;

    // The tools of the units (units in order), one per class; the list counts nothing.
    bool collectTools(CmContainer& list, bool includeHidden);
    bool hasToolChoice() const;
    void resetTools();
    void selectTool(int32_t position);
    void selectToolByClass(const char* className);
    GTool* getCurrentTool();
    int32_t getToolOption();
    void setToolOption(int32_t position);
    void updateCursor();
    // The tool box: a radio group of tool buttons over the tool value.
    URadioGroup* createToolGroup(const FTypes::Rect& rect);
    void addToolCommands(UContextMenu* menu);
    bool storeToolState(FAttributes& list);
    bool loadToolState(FAttributes& list);
    static void registerPopupToolboxPreference();
    // The performable commands of the menu (and its sub-menus) into the context menu.
    void addMenuCommands(UContextMenu* contextMenu, UMenu* menu, bool& separator, UMenu* target);

    GEditUnitController* getActiveUnit() const { return activeUnit; }
    GEditUnitController* getUnit(int32_t position) const;
    int32_t countUnits() const { return units.getCount(); }
    FDefaults* getDefaults();
    static UView* findToolbar(UView* contentView);
    UWindow* findWindow();
    static bool parseNavigationCommand(const char* name, int32_t& virtualKey, bool& extend);
    uint32_t getFlags() const { return flags; }
    void setFlags(uint32_t bits) { flags = bits; }
    UIntValue* getToolValue() const { return toolValue; }
    UWindowController* getWindowController() const { return windowController; }

private:
    int32_t passOn(FMessage* message);
    int32_t answerContextMenu(FMessage* message);
    int32_t rightMouseClick(FMessage* message);

    GActionProcessor* processor = nullptr;
    UIntValue* toolValue = nullptr;
    UWindowController* windowController = nullptr;
    uint32_t flags = 0;
    CmLinkedList units;
    GEditUnitController* activeUnit = nullptr;
};

// Whether a plain right click opens the tool pop-up (a modifier does otherwise).
extern bool gPopupToolboxOnRightClick;
