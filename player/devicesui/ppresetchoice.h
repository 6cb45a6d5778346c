#pragma once
#include "framework/core/fcontroller.h"
#include "framework/gui/lists/uvaluebox.h"
#include "framework/gui/values/uvalue.h"
#include "player/devicesui/ppresetchoicevalue.h"

#include <cstdint>

class PDeviceNode;
class PPresetBank;
class UMenu;

class PPresetChoiceInformer;

// The preset box of a device panel: shows the current preset's name, opens a
// plain menu of presets, or the browser pop-up for larger banks, and edits
// the name in place on a double click. Main thread.
class PPresetChoice : public UValueBox, public IController
{
    CM_DECLARE_CLASS(PPresetChoice, UValueBox)
public:
    // Banks with this many presets or more open the browser.
    static constexpr int32_t kBrowserThreshold = 31;
    static constexpr int32_t kNoCurrentTag = -99999999;
    static constexpr int32_t kRenameOnDoubleClick = 0x800;

    PPresetChoice();
    PPresetChoice(const FTypes::Rect& frame, int32_t style, PDeviceNode* node);
    PPresetChoice(const PPresetChoice& other);
    ~PPresetChoice() override;
    void update(CmObject* sender, int32_t message) override { UValueBox::update(sender, message); }

    void bindValue();
    bool onMouseDown(const FTypes::Point& p) override;
    // True when a preset was chosen or the browser opened.
    bool openChoice();
    // Whether the choice opens the browser rather than a plain menu.
    static bool wantsBrowser(PDeviceNode* node, PPresetBank* bank);
    PDeviceNode* getPresetNode() const;

    // Opens the browser at a screen point; the application installs it.
    using BrowserOpener = bool (*)(PPresetChoice* choice, const FTypes::Point& where);
    static void setBrowserOpener(BrowserOpener opener);
    // Pops a menu up and answers the chosen tag (0 none); tests install their own.
    using MenuPopper = int32_t (*)(UMenu* menu, const FTypes::Point& where, int32_t currentTag);
    static void setMenuPopper(MenuPopper popper);

    PDeviceNode* getNode() const { return node; }

    // The browser pop-up from the skin template "PopupPresetBrowser" at a
    // screen point; opens above the point when there is not room below.
    static constexpr const char* kBrowserTemplate = "PopupPresetBrowser";
    static constexpr int32_t kBrowserWidth = 230;
    bool showBrowser(const FTypes::Point& where);
    // The browser's frame for a screen of that height.
    static FTypes::Rect browserFrame(const FTypes::Point& where, int32_t screenHeight);
    PPresetChoiceInformer* getInformer();
    UView* getTreeClient() const { return treeClient; }

    // IController: the browser's "tree" and its "filter" field.
    void attach() override { incRef(); }
    void detach() override { decRef(); }
    CmObject* getObject() override { return this; }
    CmObject* findValue(const char*) override { return nullptr; }
    UView* createControl(FViewNode* node, CmObject* description) override;
    UView* viewCreated(UView* view, FViewNode* node) override;

private:
    PDeviceNode* node = nullptr;
    PPresetChoiceInformer* informer = nullptr;
    UView* treeClient = nullptr;
};

// The menu walk (with a menu: items tagged from runningTag, sub-banks as
// sub-menus first; the current preset checked and its tag in currentTag) and
// the choice walk (without a menu: the preset whose tag is chosenTag is set
// into the value). True when the choice walk found it.
bool fillPresetMenu(UMenu* menu, PPresetBank* bank, int32_t& runningTag, int32_t chosenTag, PDeviceNode* node,
                    int32_t& currentTag, UValue* value);
