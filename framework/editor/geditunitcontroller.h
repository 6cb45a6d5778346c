#pragma once
#include "framework/base/cmlinkedlist.h"
#include "framework/base/fstring.h"
#include "framework/base/upoint.h"
#include "framework/base/urect.h"
#include "framework/core/fcontroller.h"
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
class UIntValue;
class UMenu;
class URadioGroup;
class UWindow;
class UWindowController;

// One edited thing of an editor window: the viewers that show it (the one
// focused last first), its tools, and its answers to the window's messages.
// Main thread.
class GEditUnitController : public CmObject, public IController
{
    CM_DECLARE_IDENTITY(GEditUnitController, CmObject)
public:
    explicit GEditUnitController(GEditController* editController = nullptr);
    GEditUnitController(const GEditUnitController&) = delete;
    GEditUnitController& operator=(const GEditUnitController&) = delete;
    ~GEditUnitController() override;
    GEditUnitController* clone() const override { return nullptr; }

    // IController.
    void attach() override { incRef(); }
    void detach() override { decRef(); }
    CmObject* getObject() override { return this; }
    int32_t notify(FMessage* message) override { return receiveMessage(message); }
    CmObject* findValue(const char*) override { return nullptr; }

    void update(CmObject* sender, int32_t message) override;
    bool storeAttributes(FAttributes& /*list*/) const override { return true; }
    bool loadAttributes(FAttributes& /*list*/) override { return true; }
    // The focus viewer first, then the others; 2 lets the walk go on.
    int32_t receiveMessage(FMessage* message) override;

    virtual UView* createMainView(const FTypes::Rect& /*rect*/) { return nullptr; }
    virtual int32_t getDefaultWidth() { return 300; }
    virtual bool getMinimumSize(int32_t& /*height*/, int32_t& /*width*/) { return false; }
    virtual UView* createToolbar() { return nullptr; }
    virtual bool getWindowName(FString& /*text*/) { return false; }
    virtual bool getHelpLocator(FString& /*text*/) { return false; }
    // The class name and version 0.
    virtual bool getDefaultsName(FString& name, int32_t& version);
    // Renames the window.
    virtual void setActive(bool state);
    virtual bool activate();
    virtual bool isActive() const;
    virtual void activateWindow(bool /*active*/) {}
    virtual void bringViewerToFront(GViewer* viewer);
    virtual bool canClose() { return true; }
    virtual void setTool(GTool* tool);
    virtual void addViewer(GViewer* viewer);
    virtual void removeViewer(GViewer* viewer);
    virtual GViewer* getViewer(int32_t position) const;
    virtual GViewer* getFocusViewer() const;
    virtual bool invalidateViewers();
    virtual UView* getMainView() const { return mainView; }
    virtual GEditController* getEditController() { return editController; }
    virtual void setEditController(GEditController* controller) { editController = controller; }
    virtual void setMainView(UView* view) { mainView = view; }
    virtual void showCrossHairs(const UPoint& where, CmObject* context, GViewer* source);
    virtual void moveCrossHairs(const UPoint& where, CmObject* context, GViewer* source);
    virtual void hideCrossHairs(GViewer* source);
    virtual UWindow* getWindow() const;

    FDefaults* getDefaults();
    // Takes over the caller's reference.
    void addTool(GTool* tool);
    GTool* getTool() const { return tool; }
    const CmLinkedList& getViewers() const { return viewers; }
    const CmLinkedList& getTools() const { return tools; }

protected:
    GEditController* editController;
    UView* mainView = nullptr;
    CmLinkedList viewers;
    CmLinkedList tools;
    GTool* tool = nullptr;
};
