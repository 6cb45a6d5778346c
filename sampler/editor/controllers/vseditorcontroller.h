#pragma once
#include "framework/base/cmobject.h"
#include "framework/gui/values/uvaluecontainer.h"
#include "sampler/pluginui/cview.h"

class BriselEditor;
class VstSample;

// The base of every page controller: the named values one page's controls
// bind to (the page is their target, so an edit arrives as update(value,
// 1)), the skin builder's questions for that page, and the widget layer's
// listener. The editor's controller list holds the only reference; a page
// that wants the editor's change codes registers as its dependent. Main
// thread.
class VsEditorController : public CmObject, public UValueContainer, public CControlListener
{
    CM_DECLARE_IDENTITY(VsEditorController, CmObject)
public:
    explicit VsEditorController(BriselEditor* editor);
    VsEditorController(const VsEditorController& other);
    ~VsEditorController() override = default;
    VsEditorController* clone() const override { return new VsEditorController(*this); }

    // The editor's broadcast of a model notice about a zone, with the
    // integers "notice" and "zone" (the zone's address).
    static constexpr const char* kZoneNoticeMessage = "zoneNotice";

    // A key command the page carries out itself; none here.
    virtual bool doCommand(const char* category, const char* name)
    {
        (void)category;
        (void)name;
        return false;
    }

    // IController: one reference count behind every face.
    void attach() override { incRef(); }
    void detach() override { decRef(); }
    CmObject* getObject() override { return this; }
    int32_t notify(FMessage* message) override { return receiveMessage(message); }

    // A zone's audio is about to change, the zone was removed, or the sample
    // files must be shown anew (IVstSamplerHost::kNotice*): views and
    // selections let go of what they hold of it. Nothing here.
    virtual void zoneNotice(int32_t notice, VstSample* zone)
    {
        (void)notice;
        (void)zone;
    }
    // Whether zoneNotice would let go of anything here: a bank's load tells
    // of each of its zones, and most pages hold nothing of one.
    virtual bool hearsZoneNotice(int32_t notice, const VstSample* zone) const
    {
        (void)notice;
        (void)zone;
        return false;
    }
    // The zone notice; every other message is not taken.
    int32_t receiveMessage(FMessage* message) override;

    // CControlListener.
    void valueChanged(CControl* control) override { (void)control; }

    BriselEditor* getEditor() const { return editor; }

    // A page's values are asked for by name or tag: work a notice left for
    // later is done first, so what is asked is current.
    CmObject* findValue(const char* name) override;
    UValue* findValueByTag(int32_t tag) override;
    // Does the work left for later now, if any.
    void bringUpToDate();
    bool isRefreshDue() const { return refreshDue; }

protected:
    // Only an open editor window shows a page; with none, a notice's work
    // waits until the page's values are asked for (a render changes programs
    // hundreds of times with nobody looking).
    bool isShown() const;
    // Leaves the page's refresh for later; bringUpToDate calls catchUp once.
    void deferRefresh() { refreshDue = true; }
    virtual void catchUp() {}

    BriselEditor* editor;

private:
    bool refreshDue = false;
};
