#pragma once
#include "framework/base/cmobject.h"
#include "framework/base/urect.h"
#include "framework/gui/values/uvaluecontainer.h"

#include <cstdint>

class ArchiveInfo;
class CmContainer;
class UView;

// The values, conditions and picture views of the "ArchiveInfoDialog" skin
// template, over one content archive's description. Main thread.
class ArchiveInfoController : public CmObject, public UValueContainer
{
    CM_DECLARE_IDENTITY(ArchiveInfoController, CmObject)
public:
    enum : int32_t {
        kCanEdit = 1,
        kExtended = 2,
        kPathEditable = 4,
    };
    enum : int32_t { kTagSelectImage = 100, kTagSelectIcon = 101, kTagGuid = 102 };
    // Without an open-dialog view the pictures are made this size.
    static constexpr int32_t kIconSide = 16;
    static constexpr int32_t kImageSide = 128;

    // Holds a reference on the description.
    ArchiveInfoController(ArchiveInfo* description, int32_t flags);
    // With editing allowed, the texts go back into the description.
    ~ArchiveInfoController() override;
    ArchiveInfoController(const ArchiveInfoController&) = delete;
    ArchiveInfoController& operator=(const ArchiveInfoController&) = delete;
    ArchiveInfoController* clone() const override { return nullptr; }

    // The picture views the template names ("archive-image", "archive-icon").
    UView* createView(const char* name, const URect& rect);
    void update(CmObject* sender, int32_t message) override;

    // IController: the views that hold it hold a reference.
    void attach() override { incRef(); }
    void detach() override { decRef(); }
    CmObject* getObject() override { return this; }
    CmObject* findValue(const char* name) override { return UValueContainer::findValue(name); }
    bool checkCondition(const char* condition) override;
    UView* createControl(FViewNode* node, CmObject* description) override;

    ArchiveInfo* getDescription() const { return description; }
    int32_t getFlags() const { return flags; }
    UView* getImageView() const { return imageView; }
    UView* getIconView() const { return iconView; }

    // One description in a modal dialog, with OK and Cancel when it may be
    // edited; true for OK. False without the skin's template.
    static bool editArchiveInfo(ArchiveInfo* description, const char* title, int32_t flags);
    // Several descriptions, one pane each, chosen from a menu; false for an
    // empty list.
    static bool showArchiveInfos(CmContainer& descriptions, const char* title, int32_t flags, ArchiveInfo* selected);
    // The dialog's view of the description (one reference for the caller), or null.
    static UView* buildView(ArchiveInfo* description, int32_t flags);

private:
    void choosePicture(bool icon);
    void showGuid();

    ArchiveInfo* description;
    int32_t flags;
    UView* imageView = nullptr;
    UView* iconView = nullptr;
};

// Decodes the PNG pictures of content archive descriptions into bitmaps and
// encodes bitmaps back into PNG pictures.
void installArchivePictureCodecs();
