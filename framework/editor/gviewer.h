#pragma once
#include "framework/editor/geditcollaborators.h"
#include "framework/gui/views/uview.h"

#include <cstdint>

class CmContainer;
class FString;
class GModel;
class GSelection;
class UCrossHairCursor;
class UDragPack;

// The view of a model that holds a selection of its objects and lets a tool
// edit them: the press-track-commit cycle of manipulators, a cross-hair that
// the viewers of one edit unit show in step, the Edit commands of its
// selection and drags of its selection as "Move" and "Duplicate". Holds one
// reference to its model, tool and selection; the unit controller is not
// counted (its viewer list keeps the link). Main thread.
class GViewer : public UView
{
    CM_DECLARE_IDENTITY(GViewer, UView)
public:
    enum : uint32_t {
        kTakesUnitTool = 0x1,
        kFreeVertical = 0x2,
        kKeepsSelection = 0x4,
        kRowHighlight = 0x8,
        kAnnounceSelection = 0x10,
    };

    GViewer();
    explicit GViewer(const FTypes::Rect& frame, GModel* model = nullptr);
    GViewer(const GViewer& other);
    ~GViewer() override;
    GViewer* clone() const override { return new GViewer(*this); }

    void update(CmObject* sender, int32_t message) override;
    int32_t receiveMessage(FMessage* message) override;
    bool onMouseDown(const FTypes::Point& p) override;
    bool onMouseUp(const FTypes::Point&) override { return false; }
    bool onMouseMove(const FTypes::Point& p) override;
    bool onMouseEnter(const FTypes::Point& p) override;
    bool onMouseLeave(const FTypes::Point& p) override;
    bool onKeyDown(const UKeyCode& key) override;
    bool onKeyUp(const UKeyCode& key) override;
    void onFocus() override;
    bool onDragOver(const FTypes::Point& p, CmObject* drag) override;
    bool onDragLeave(const FTypes::Point& p, CmObject* drag) override;
    bool acceptsDrop(const FTypes::Point& p, CmObject* drag) override;
    // 0 not taken, else the drop's result (1 moved, 2 copied).
    int32_t onDrop(const FTypes::Point& p, CmObject* drag) override;
    // Carries the drop out; the result code goes into the drag pack.
    virtual bool dropPack(const FTypes::Point& p, CmObject* drag);
    bool onDetach(UView* parent) override;
    bool onAttach(UView* parent) override;

    virtual GModel* getModel() const { return model; }
    virtual void setModel(GModel* model);
    virtual GEditUnitController* getController() const { return controller; }
    virtual void setController(GEditUnitController* unit);
    virtual GEditController* getEditController();
    // Adopts the caller's reference.
    virtual void setSelection(GSelection* selection);
    virtual GSelection* getSelection();
    virtual GSelection* createSelection();
    virtual CmObject* createDragObject(GSelection*) { return nullptr; }
    virtual void selectionWillChange(GSelection*) {}
    virtual void selectionChanged(GSelection*) {}
    virtual GManipulator* createManipulator(GTool* tool, const UPoint& where);
    virtual bool performManipulation(GManipulator*) { return false; }
    virtual void manipulationFeedback(GManipulator*, const UPoint&) {}
    virtual void directManipulate(GManipulator*, const UPoint&) {}
    virtual bool snapPoint(UPoint&, CmObject*) { return true; }
    virtual CmObject* findObjectAt(const UPoint&) { return nullptr; }
    virtual bool collectObjectsInRect(const FTypes::Rect&, CmContainer&) { return false; }
    virtual bool getObjectRect(CmObject*, FTypes::Rect&) { return false; }
    virtual bool getSelectionBounds(GSelection*, FTypes::Rect&) { return false; }
    virtual void scrollToDropRect(UDragPack* pack, bool horizontal, bool vertical);
    virtual void setFocusObject(CmObject*, bool) {}
    virtual bool acceptsObject(const UPoint&, CmObject*) { return false; }
    virtual bool acceptsDrag(const UPoint& where, UDragPack* pack);
    virtual bool getDropText(const UPoint&, UDragPack*, FString&) { return false; }
    virtual bool getDragOffset(const UPoint&, UDragPack*, UPoint&) { return false; }
    virtual GTool* getTool() const;
    virtual void setTool(GTool* tool);
    virtual bool adjustCrossHairPoint(UPoint& where, CmObject* context);
    virtual bool isCrossHairEnabled();
    virtual void drawCrossHair(const FTypes::Rect& update);
    virtual bool showsCrossHairWhileDragging() { return false; }

    static GViewer* findEnclosingViewer(const UView* view);
    bool showCrossHair(const UPoint& where, CmObject* context, bool verticalOnly, bool noPropagate);
    void moveCrossHair(const UPoint& where, CmObject* context, bool noPropagate);
    void hideCrossHair(bool noPropagate);
    bool getCrossHairPosition(UPoint& out) const;
    bool dragPackFromSelection(UDragPack* pack);

    GSelection* peekSelection() const { return selection; }
    uint32_t getViewerFlags() const { return viewerFlags; }
    void setViewerFlags(uint32_t bits, bool on) { viewerFlags = on ? (viewerFlags | bits) : (viewerFlags & ~bits); }
    UCrossHairCursor* getCrossHair() const { return crossHair; }

protected:
    // Answers of the Edit actions for CanInterpret; -1 without an action.
    int32_t canInterpretEdit(FMessage* message);

    GModel* model = nullptr;
    GTool* tool = nullptr;
    GSelection* selection = nullptr;
    GEditUnitController* controller = nullptr;
    uint32_t viewerFlags = 0;
    UCrossHairCursor* crossHair = nullptr;
};
