#pragma once
#include "framework/base/upoint.h"
#include "framework/base/urect.h"
#include "framework/files/ffiletype.h"
#include "framework/gui/app/udatapackage.h"
#include "framework/gui/views/uscrollview.h"
#include "platform/ui/dragdata.h"

#include <cstdint>
#include <string>
#include <vector>

class UBitmap;
class UDragPack;
class UView;

// What the held modifier keys mean for a drag: copy, and a direction held.
class IModifierCallback
{
public:
    virtual ~IModifierCallback() = default;
    virtual bool isCopy(int32_t modifiers) = 0;
    virtual bool isConstrained(int32_t modifiers) = 0;
};

// Shows what a drop at the pointer would do; the drag package owns it and
// tells it to hide before deleting it.
class IDragFeedback
{
public:
    virtual ~IDragFeedback() = default;
    virtual void show(UDragPack* package, UView* target) = 0;
    virtual void hide(UDragPack* package, UView* target) = 0;
    virtual void move(UDragPack* package, UView* target, const FTypes::Point& where) = 0;
};

// The package of one drag and drop together with the state of the running
// drag: the source view, the target under the pointer, the drag rectangle,
// the feedback, the modifier rules and the auto-scroller. One package exists
// per running drag and is the current one. A drag started in the program is
// tracked in process and dropped with the source's own package; outside the
// program's windows it is offered to other programs (paths as a file list,
// other objects in the kinds the converter writes them as). A drag from
// another program gets a package of its own made from the drag's items.
// Main thread only.
class UDragPack : public UDataPackage
{
public:
    enum : uint32_t {
        kReceived = 0x1,       // made from another program's drag
        kConstrainAllowed = 0x2,
        kHoldHorizontal = 0x4, // the pointer moves vertically only
        kConstrainAllowed2 = 0x8,
        kHoldVertical = 0x10,  // the pointer moves horizontally only
        kAccepted = 0x20,
        kFeedbackVisible = 0x40,
        kCopyAllowed = 0x80,
        kConstrainAlways = 0x100,
        kCopyShown = 0x200,
        kOutlineDrawn = 0x400,
    };
    // Construction flags of the source side.
    enum : int32_t {
        kAllowConstraint = 1,
        kAllowConstraint2 = 2,
        kConstrainAlwaysOption = 4,
        kAllowCopy = 8,
    };
    static constexpr int32_t kScrollMargin = 20;
    // How long a drop on another program may take to be read.
    static constexpr int32_t kForeignDropWaitMs = 5000;
    // What `track` answers for a drop that another program took: a copy.
    static constexpr int32_t kForeignDropResult = 2;

    UDragPack();
    // The source side: the object (may be null) dragged from the view.
    UDragPack(CmObject* object, UView* source, int32_t constructionFlags);
    // The drop side of another program's drag: its items as objects.
    explicit UDragPack(uint64_t platformDrag);
    // Refers to the other's feedback and rules while it lives; owns neither.
    UDragPack(const UDragPack& other);
    ~UDragPack() override;

    // Appends the object and, on the source side, offers it to other
    // programs: a path (exact class "FNPath") in the file list, any other
    // object in each kind the converter can write it as.
    bool add(CmObject* object) override;

    // Source side.
    void setModifierCallback(IModifierCallback* rules);
    void setDragRect(const FTypes::Rect& rect);
    // The picture shown under the pointer while dragging, its top-left at the
    // offset from the drag rectangle's; the package keeps a reference. Null
    // clears it. Without one the drag rectangle's outline follows the pointer
    // while no feedback shows what a drop would do.
    void setDragImage(UBitmap* bitmap, const FTypes::Point& offset = FTypes::Point());
    UBitmap* getDragImage() const { return dragImage; }
    const FTypes::Point& getDragImageOffset() const { return dragImageOffset; }
    const FTypes::Rect& getDragRect() const { return dragRect; }
    const FTypes::Point& getGrabOffset() const { return grabOffset; }
    const FTypes::Point& getCurrentPoint() const { return currentPoint; }
    const FTypes::Point& getStartPoint() const { return startPoint; }
    const FTypes::Point& getSourceStartPoint() const { return sourceStartPoint; }
    // Runs the drag until the button is let go (or Escape); the drop result.
    int32_t track();

    // Drop side.
    // A reference on the current package (a drag of this program) or a new
    // one made from the platform drag; null when its items cannot be read.
    // An entered package enters the new window with the reference it holds.
    static UDragPack* enterPlatformDrag(uint64_t platformDrag, UView* root);
    void dragWithin(const FTypes::Point& global);
    // Releases the reference of the enter step.
    void dragLeave(const FTypes::Point& global);
    // Hands the package to the accepting target; the drop result.
    int32_t drop();
    // One idle step while the drag runs: a changed copy state moves the feedback.
    void idle();
    void hideFeedback();
    void showFeedback();
    void setFeedback(IDragFeedback* feedback);
    void dropFeedback();
    IDragFeedback* getFeedback() const { return feedback; }
    void setTarget(UView* view);
    UView* getTarget() const { return target; }
    UView* getRootView() const { return root; }
    UView* getSource() const { return source; }
    bool isAccepted() const { return flags & kAccepted; }
    bool isReceived() const { return flags & kReceived; }
    bool isSource(const UView* view) const { return view && view == source; }
    bool isCopy(int32_t modifiers) const;
    bool isConstrained(int32_t modifiers) const;
    void setDropResult(int32_t result) { dropResult = result; }
    int32_t getDropResult() const { return dropResult; }
    uint32_t getFlags() const { return flags; }
    int32_t getModifiers() const { return modifiers; }
    void setModifiers(int32_t m) { modifiers = m; }
    uint64_t getPlatformDrag() const { return platformDrag; }
    // What other programs are offered, MIME names; and the bytes of one as
    // a receiver gets them (false when the package has none).
    std::vector<std::string> getForeignTypes() const;
    bool getForeignData(const std::string& type, std::string& bytes) const;
    // "text/uri-list" under the Mac type of a file URL: the kind a converter
    // writes an object as to stand for files.
    static const FFileType& getFileListType();
    int32_t countPlatformItems() const;
    // A new object (the caller owns it) of the platform item, or null.
    CmObject* readPlatformItem(int32_t position) const;
    void updateMousePosition();

    void update(CmObject* sender, int32_t message) override;
    int32_t receiveMessage(FMessage* message) override;

    static UDragPack* getCurrent() { return current; }
    // The application's shut-down: a package the drop side holds is released
    // once, and none is current afterwards.
    static void clearCurrent();
    static void setResolvePaths(bool state) { resolvePathsOption = state; }
    static bool getResolvePaths() { return resolvePathsOption; }

    CM_DECLARE_CLASS(UDragPack, UDataPackage)

private:
    // The drag's picture under the pointer (global) in the display's window
    // for it: the image, else the outline while there is no feedback.
    void showDragPicture(const FTypes::Point& pointer);
    void hideDragPicture();
    // The drag rectangle's frame with its top-left at the pointer minus the grab offset.
    void drawOutline(const FTypes::Point& pointer);
    void eraseOutline();
    bool findTarget(UView* view, const FTypes::Point& local);
    void leaveTarget();
    void leaveWindow(const FTypes::Point& global);
    void readPlatformItems();

    int32_t modifiers = 0;
    IDragFeedback* feedback = nullptr;
    IModifierCallback* rules = nullptr;
    bool ownsParts = true;
    FTypes::Rect dragRect { 0, 0, 20, 20 };
    UBitmap* dragImage = nullptr;
    FTypes::Point dragImageOffset;
    bool imageShown = false;
    bool imageRefused = false;   // the display would not show the image
    bool outlineRefused = false; // nor the outline
    FTypes::Point picturePlace; // the shown picture's top-left, global
    FTypes::Point outlineSize;  // the drawn outline's width and height
    FTypes::Point currentPoint;
    FTypes::Point startPoint;
    FTypes::Point grabOffset;
    FTypes::Point sourceStartPoint;
    UView* target = nullptr;
    UView* source = nullptr;
    UView* root = nullptr;
    uint64_t platformDrag = 0;
    UScroller scroller { kScrollMargin };
    uint32_t flags = 0;
    int32_t dropResult = 0;
    std::vector<platform::ui::DragItem> platformItems;
    bool readable = true;
    std::vector<std::string> foreignFiles;        // URLs of the paths added
    std::vector<FFileType> foreignPromised;       // kinds the converter writes the first other object as

    static inline UDragPack* current = nullptr;
    static inline bool resolvePathsOption = false;
};
