#include "framework/gui/app/udragpack.h"

#include "framework/base/cmstring.h"
#include "framework/base/fstring.h"
#include "framework/core/fmessage.h"
#include "framework/files/fmemorystream.h"
#include "framework/files/fnpath.h"
#include "framework/gui/app/uconverter.h"
#include "framework/gui/app/ucontroller.h"
#include "framework/gui/app/udesktop.h"
#include "framework/gui/draw/ubitmap.h"
#include "framework/gui/draw/ucolor.h"
#include "framework/gui/app/ueventhandler.h"
#include "framework/gui/draw/ukeycode.h"
#include "framework/gui/views/uinputstate.h"
#include "framework/gui/views/uwindow.h"
#include "platform/text/systemstring.h"
#include "platform/ui/dragdata.h"
#include "platform/ui/ui.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <sys/stat.h>

CM_IMPLEMENT_CLASS(UDragPack, UDataPackage)

namespace {

constexpr uint32_t kUDragPackAxes = UDragPack::kHoldHorizontal | UDragPack::kHoldVertical;

// The text of another program (UTF-8) as a text object, read through the
// converter as a "Text File" stream in the framework's own encoding.
CmObject* uDragPackTextItem(const std::string& utf8)
{
    if (!gConverter || utf8.size() > platform::ui::kMaxDragTextBytes)
        return nullptr;
    std::unique_ptr<platform::text::SystemString> unicode(
        platform::text::SystemString::create(utf8.data(), utf8.size(), platform::text::Encoding::UTF8));
    FString text;
    if (!unicode || !text.setFromSystemString(unicode.get()))
        return nullptr;
    auto* stream = new FMemoryStream;
    stream->setFileType(UConverter::getTextFileType());
    stream->writeRaw(text.text(), text.length());
    stream->rewind();
    CmObject* object = gConverter->readObject(stream, "CmString");
    stream->release();
    return object;
}

CmObject* uDragPackPathItem(const std::string& uri)
{
    std::string path;
    if (!platform::ui::pathFromFileUri(uri, path))
        return nullptr;
    struct stat info {};
    bool folder = stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
    return new FNPath(path.c_str(), folder ? FPath::kFolder : FPath::kFile);
}

// What other programs get of a text the converter wrote in the framework's
// encoding: UTF-8, up to the zero that ends it.
bool uDragPackUtf8(const char* data, int64_t size, std::string& utf8)
{
    FString bytes(data, int32_t(strnlen(data, size_t(size))));
    std::unique_ptr<platform::text::SystemString> unicode(bytes.toCFString());
    return unicode && unicode->getBytes(platform::text::Encoding::UTF8, utf8);
}

constexpr const char* kUDragPackUtf8Text = "text/plain;charset=utf-8";

// How wide the outline of the drag rectangle is drawn.
constexpr int32_t kUDragPackOutlineWidth = 2;

// The bitmap's pixels as the display takes a drag's picture.
bool uDragPackImage(UBitmap* bitmap, platform::ui::DragImage& out)
{
    UBitmapImage* image = bitmap ? bitmap->createImage() : nullptr;
    if (!image)
        return false;
    out.width = image->getWidth();
    out.height = image->getHeight();
    out.pixels.resize(size_t(std::max(out.width, 0)) * size_t(std::max(out.height, 0)));
    for (int32_t y = 0; y < out.height; ++y)
        std::memcpy(&out.pixels[size_t(y) * size_t(out.width)],
                    image->getPixels() + size_t(y) * size_t(image->getStride()), size_t(out.width) * 4);
    image->release();
    return out.isValid();
}

// A frame of the size, clear inside: its outer line in palette colour 0 and
// its inner one in colour 1, so that it shows on any ground (a window cannot
// invert what lies below it).
platform::ui::DragImage uDragPackOutline(int32_t width, int32_t height)
{
    platform::ui::DragImage out;
    out.width = width;
    out.height = height;
    out.pixels.assign(size_t(std::max(width, 0)) * size_t(std::max(height, 0)), 0);
    const uint32_t outer = 0xFF000000u | UColor(0).getRGB();
    const uint32_t inner = 0xFF000000u | UColor(1).getRGB();
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x) {
            const int32_t edge = std::min(std::min(x, width - 1 - x), std::min(y, height - 1 - y));
            if (edge < kUDragPackOutlineWidth)
                out.pixels[size_t(y) * size_t(width) + size_t(x)] = edge == 0 ? outer : inner;
        }
    return out;
}

} // namespace

UDragPack::UDragPack() = default;

UDragPack::UDragPack(CmObject* object, UView* source, int32_t constructionFlags)
    : source(source)
{
    current = this;
    if (gController)
        gController->getLastMousePosition(startPoint);
    currentPoint = startPoint;
    sourceStartPoint = startPoint;
    if (source)
        source->globalToLocal(sourceStartPoint);
    if (constructionFlags & kAllowConstraint)
        flags |= kConstrainAllowed;
    if (constructionFlags & kAllowConstraint2)
        flags |= kConstrainAllowed2;
    if (constructionFlags & kAllowCopy)
        flags |= kCopyAllowed;
    if (constructionFlags & kConstrainAlwaysOption)
        flags |= kConstrainAlways;
    if (object)
        add(object);
}

UDragPack::UDragPack(uint64_t platformDrag)
    : platformDrag(platformDrag)
    , flags(kReceived)
{
    current = this;
    readPlatformItems();
}

UDragPack::UDragPack(const UDragPack& other)
    : UDataPackage(other)
    , modifiers(other.modifiers)
    , feedback(other.feedback)
    , rules(other.rules)
    , ownsParts(false)
    , dragRect(other.dragRect)
    , dragImage(other.dragImage)
    , dragImageOffset(other.dragImageOffset)
    , currentPoint(other.currentPoint)
    , startPoint(other.startPoint)
    , grabOffset(other.grabOffset)
    , sourceStartPoint(other.sourceStartPoint)
    , source(other.source)
    , root(other.root)
    , platformDrag(other.platformDrag)
    , flags(other.flags)
    , dropResult(other.dropResult)
    , platformItems(other.platformItems)
    , foreignFiles(other.foreignFiles)
    , foreignPromised(other.foreignPromised)
{
    if (dragImage)
        dragImage->incRef();
}

UDragPack::~UDragPack()
{
    if (target)
        target->removeDependent(this);
    if (ownsParts) {
        if (feedback && (flags & kFeedbackVisible) && target)
            feedback->hide(this, target);
        delete feedback;
        delete rules;
    }
    // A copy shares the shown picture with the package it was made from.
    if (ownsParts && (imageShown || (flags & kOutlineDrawn)))
        hideDragPicture();
    if (dragImage)
        dragImage->release();
    if (current == this)
        current = nullptr;
}

void UDragPack::clearCurrent()
{
    UDragPack* package = current;
    current = nullptr;
    // Only a package of another program's drag is the drop side's own.
    if (package && package->isReceived()) {
        package->root = nullptr;
        package->release();
    }
}

void UDragPack::readPlatformItems()
{
    platformItems.clear();
    readable = platform::ui::backend().getDragItems(platformDrag, platformItems);
    if (!readable)
        return;
    for (int32_t i = 0; i < countPlatformItems(); ++i) {
        if (CmObject* object = readPlatformItem(i)) {
            UDataPackage::add(object);
            object->release();
        }
    }
    if (resolvePathsOption)
        resolvePaths();
}

const FFileType& UDragPack::getFileListType()
{
    static const FFileType type("File List", "furl", nullptr, nullptr, "text/uri-list");
    return type;
}

bool UDragPack::add(CmObject* object)
{
    if (!UDataPackage::add(object))
        return false;
    if (isReceived())
        return true;
    if (object->isTypeOf("FNPath")) {
        const std::string url = platform::ui::fileUriFromPath(static_cast<FNPath*>(object)->getNativePath().text());
        if (!url.empty())
            foreignFiles.push_back(url);
        return true;
    }
    // The kinds it could be written as; the data is written when asked for.
    if (CmLinkedList* types = gConverter ? gConverter->getWriteFileTypes(object) : nullptr) {
        for (int32_t i = 0; i < types->getCount(); ++i) {
            const auto* type = static_cast<const FFileType*>(types->at(i));
            if (!*type->getMimeType() || !gConverter->canWrite(object, type))
                continue;
            bool known = false;
            for (const FFileType& promised : foreignPromised)
                known = known || promised.matches(*type);
            if (!known)
                foreignPromised.push_back(*type);
        }
        types->release();
    }
    return true;
}

std::vector<std::string> UDragPack::getForeignTypes() const
{
    std::vector<std::string> types;
    auto offer = [&](const std::string& type) {
        if (std::find(types.begin(), types.end(), type) == types.end())
            types.push_back(type);
    };
    if (!foreignFiles.empty())
        offer(getFileListType().getMimeType());
    for (const FFileType& type : foreignPromised)
        offer(type.matches(UConverter::getTextFileType()) ? kUDragPackUtf8Text : type.getMimeType());
    return types;
}

bool UDragPack::getForeignData(const std::string& type, std::string& bytes) const
{
    bytes.clear();
    if (type == getFileListType().getMimeType() && !foreignFiles.empty()) {
        for (const std::string& url : foreignFiles)
            bytes += url + "\r\n";
        return true;
    }
    const bool text = type == kUDragPackUtf8Text;
    const FFileType* kind = nullptr;
    for (const FFileType& promised : foreignPromised)
        if (text ? promised.matches(UConverter::getTextFileType()) : type == promised.getMimeType())
            kind = &promised;
    CmObject* first = getCount() > 0 ? getItem(0, nullptr) : nullptr;
    if (!kind || !first || !gConverter)
        return false;
    auto* stream = new FMemoryStream;
    stream->setFileType(*kind);
    bool ok = gConverter->writeObject(first, stream) && stream->getSize() > 0;
    if (ok && text)
        ok = uDragPackUtf8(stream->getData(), stream->getSize(), bytes);
    else if (ok)
        bytes.assign(stream->getData(), size_t(stream->getSize()));
    stream->release();
    return ok;
}

int32_t UDragPack::countPlatformItems() const
{
    return static_cast<int32_t>(platformItems.size());
}

CmObject* UDragPack::readPlatformItem(int32_t position) const
{
    if (position < 0 || position >= countPlatformItems())
        return nullptr;
    const platform::ui::DragItem& item = platformItems[size_t(position)];
    switch (item.kind) {
    case platform::ui::DragItemKind::fileUrl:
        return uDragPackPathItem(item.data);
    case platform::ui::DragItemKind::text:
        return uDragPackTextItem(item.data);
    }
    return nullptr;
}

void UDragPack::setModifierCallback(IModifierCallback* newRules)
{
    if (ownsParts)
        delete rules;
    rules = newRules;
}

void UDragPack::setDragRect(const FTypes::Rect& rect)
{
    dragRect = rect;
    grabOffset = FTypes::Point(sourceStartPoint.x - rect.left, sourceStartPoint.y - rect.top);
}

void UDragPack::setDragImage(UBitmap* bitmap, const FTypes::Point& offset)
{
    if (bitmap)
        bitmap->incRef();
    if (dragImage)
        dragImage->release();
    dragImage = bitmap;
    dragImageOffset = bitmap ? offset : FTypes::Point();
}

void UDragPack::showDragPicture(const FTypes::Point& pointer)
{
    if (dragImage && !imageRefused) {
        const FTypes::Point place(pointer.x - grabOffset.x + dragImageOffset.x,
                                  pointer.y - grabOffset.y + dragImageOffset.y);
        if (imageShown) {
            if (place != picturePlace)
                platform::ui::backend().moveDragImage(place.x, place.y);
            picturePlace = place;
            return;
        }
        platform::ui::DragImage image;
        imageShown =
            uDragPackImage(dragImage, image) && platform::ui::backend().showDragImage(image, place.x, place.y);
        picturePlace = place;
        if (imageShown)
            return;
        // A display that takes no picture (or none this big) is not asked at every step.
        imageRefused = true;
    }
    // The feedback shows the drop over its target; the outline stands for the dragged thing elsewhere.
    if (feedback)
        eraseOutline();
    else
        drawOutline(pointer);
}

void UDragPack::drawOutline(const FTypes::Point& pointer)
{
    const FTypes::Point place(pointer.x - grabOffset.x, pointer.y - grabOffset.y);
    const FTypes::Point size(dragRect.getWidth(), dragRect.getHeight());
    // A target's feedback may set the rectangle afresh while the drag runs.
    if ((flags & kOutlineDrawn) && size == outlineSize) {
        if (place != picturePlace)
            platform::ui::backend().moveDragImage(place.x, place.y);
        picturePlace = place;
        return;
    }
    eraseOutline();
    if (outlineRefused || size.x <= 0 || size.y <= 0)
        return;
    if (platform::ui::backend().showDragImage(uDragPackOutline(size.x, size.y), place.x, place.y))
        flags |= kOutlineDrawn;
    else
        outlineRefused = true;
    picturePlace = place;
    outlineSize = size;
}

void UDragPack::eraseOutline()
{
    if (!(flags & kOutlineDrawn))
        return;
    platform::ui::backend().hideDragImage();
    flags &= ~uint32_t(kOutlineDrawn);
}

void UDragPack::hideDragPicture()
{
    if (imageShown)
        platform::ui::backend().hideDragImage();
    imageShown = false;
    eraseOutline();
}

bool UDragPack::isCopy(int32_t keyModifiers) const
{
    if (!(flags & kCopyAllowed))
        return false;
    return rules ? rules->isCopy(keyModifiers) : (keyModifiers & UKeyCode::kOption) != 0;
}

bool UDragPack::isConstrained(int32_t keyModifiers) const
{
    return rules ? rules->isConstrained(keyModifiers) : (keyModifiers & UKeyCode::kCommand) != 0;
}

void UDragPack::setTarget(UView* view)
{
    if (target == view)
        return;
    if (target)
        target->removeDependent(this);
    target = view;
    if (target)
        target->addDependent(this);
}

void UDragPack::update(CmObject* sender, int32_t message)
{
    if (sender && sender == target && message == kDestroyed) {
        target->removeDependent(this);
        target = nullptr;
        flags &= ~uint32_t(kAccepted);
    }
    UDataPackage::update(sender, message);
}

void UDragPack::hideFeedback()
{
    if (!(flags & kFeedbackVisible))
        return;
    if (feedback && target)
        feedback->hide(this, target);
    flags &= ~uint32_t(kFeedbackVisible);
}

void UDragPack::showFeedback()
{
    if (flags & kFeedbackVisible)
        return;
    if (feedback && target)
        feedback->show(this, target);
    flags |= kFeedbackVisible;
}

void UDragPack::setFeedback(IDragFeedback* newFeedback)
{
    bool visible = flags & kFeedbackVisible;
    if (feedback) {
        if (visible && target)
            feedback->hide(this, target);
        if (ownsParts)
            delete feedback;
    }
    feedback = newFeedback;
    if (visible && feedback && target) {
        feedback->show(this, target);
        flags |= kFeedbackVisible;
    }
}

void UDragPack::dropFeedback()
{
    if (!feedback)
        return;
    if ((flags & kFeedbackVisible) && target)
        feedback->hide(this, target);
    if (ownsParts)
        delete feedback;
    feedback = nullptr;
}

void UDragPack::updateMousePosition()
{
    if (gController)
        gController->getMousePosition(currentPoint);
}

UDragPack* UDragPack::enterPlatformDrag(uint64_t drag, UView* rootView)
{
    UDragPack* package = current;
    if (package) {
        // One reference stands for the entered state, as one leave gives it
        // back: entering again leaves the earlier window and keeps it.
        if (package->root)
            package->leaveWindow(package->currentPoint);
        else
            package->incRef();
    } else {
        package = new UDragPack(drag);
        if (!package->readable) {
            package->release();
            return nullptr;
        }
    }
    package->root = rootView;
    return package;
}

bool UDragPack::findTarget(UView* view, const FTypes::Point& local)
{
    if (!view->isEnabled())
        return false;
    FTypes::Rect visible;
    if (view->getVisibleRect(visible) && visible.pointInside(local)) {
        setTarget(view);
        if (view->onDragOver(local, this)) {
            flags = view->acceptsDrop(local, this) ? (flags | kAccepted) : (flags & ~uint32_t(kAccepted));
            updateMousePosition();
            if (!(flags & kOutlineDrawn) && isAccepted() && feedback && !(flags & kFeedbackVisible)) {
                feedback->show(this, view);
                flags |= kFeedbackVisible;
            }
            return true;
        }
        setTarget(nullptr);
    }
    if (const std::vector<UView*>* subviews = view->getSubviews()) {
        for (size_t i = subviews->size(); i-- > 0;) {
            UView* sub = (*subviews)[i];
            FTypes::Point p = local;
            sub->parentToLocal(p);
            if (findTarget(sub, p))
                return true;
        }
    }
    return false;
}

void UDragPack::leaveTarget()
{
    FTypes::Point p = currentPoint;
    target->globalToLocal(p);
    target->onDragLeave(p, this);
}

void UDragPack::dragWithin(const FTypes::Point& global)
{
    if (!root)
        return;
    int32_t held = gController ? gController->readKeyModifiers() : 0;
    if (target) {
        FTypes::Point p = global;
        target->globalToLocal(p);
        FTypes::Rect visible;
        if (target->getVisibleRect(visible) && visible.pointInside(p) && target->getWindow() == root) {
            FTypes::Point working = global;
            if ((flags & (kConstrainAllowed | kConstrainAllowed2)) && target == source) {
                bool constrained = true;
                if (flags & kConstrainAlways) {
                    flags &= ~kUDragPackAxes;
                } else if (!isConstrained(held)) {
                    flags &= ~kUDragPackAxes;
                    constrained = false;
                }
                if (constrained && !(flags & kUDragPackAxes)) {
                    FTypes::Point now = global;
                    source->globalToLocal(now);
                    int32_t dx = std::abs(now.x - sourceStartPoint.x);
                    int32_t dy = std::abs(now.y - sourceStartPoint.y);
                    flags |= dx > dy ? kHoldVertical : kHoldHorizontal;
                }
                if (flags & kUDragPackAxes) {
                    FTypes::Point start = sourceStartPoint;
                    source->localToGlobal(start);
                    if (flags & kHoldHorizontal)
                        working.x = start.x;
                    else
                        working.y = start.y;
                }
            }
            FTypes::Point local = working;
            target->globalToLocal(local);
            flags = target->acceptsDrop(local, this) ? (flags | kAccepted) : (flags & ~uint32_t(kAccepted));
            if (isAccepted() && feedback) {
                if (!(flags & kFeedbackVisible)) {
                    currentPoint = working;
                    feedback->show(this, target);
                    flags |= kFeedbackVisible;
                } else if (working != currentPoint) {
                    feedback->move(this, target, working);
                }
            } else if (!isAccepted() && (flags & kFeedbackVisible)) {
                if (feedback)
                    feedback->hide(this, target);
                flags &= ~uint32_t(kFeedbackVisible);
            }
            currentPoint = working;
            if (!(target->getFlags() & UView::kNoDragScroll) && gController && gController->getMouseButtons() &&
                scroller.check(target)) {
                bool accepted = isAccepted();
                bool shown = accepted && feedback && (flags & kFeedbackVisible);
                if (shown)
                    feedback->hide(this, target);
                scroller.scroll();
                if (shown && target)
                    feedback->show(this, target);
                if (!target)
                    return;
                FTypes::Point again = working;
                target->globalToLocal(again);
                bool now = target->acceptsDrop(again, this);
                if (now != accepted) {
                    flags = now ? (flags | kAccepted) : (flags & ~uint32_t(kAccepted));
                    if (now)
                        showFeedback();
                    else
                        hideFeedback();
                }
            }
            return;
        }
    }
    if (target) {
        FTypes::Point p = global;
        target->globalToLocal(p);
        target->onDragLeave(p, this);
        hideFeedback();
        dropFeedback();
        flags &= ~uint32_t(kAccepted);
        setTarget(nullptr);
        flags &= ~kUDragPackAxes;
    }
    FTypes::Point p = global;
    root->globalToLocal(p);
    findTarget(root, p);
}

void UDragPack::dragLeave(const FTypes::Point& global)
{
    leaveWindow(global);
    release();
}

void UDragPack::leaveWindow(const FTypes::Point& global)
{
    if (target) {
        FTypes::Point p = global;
        target->globalToLocal(p);
        target->onDragLeave(p, this);
        hideFeedback();
        dropFeedback();
        setTarget(nullptr);
    }
    root = nullptr;
    scroller.reset();
    flags &= ~uint32_t(kAccepted);
}

int32_t UDragPack::drop()
{
    if (!target || !isAccepted())
        return 0;
    if (gController)
        modifiers = gController->getKeyModifiers();
    FTypes::Point p = currentPoint;
    target->globalToLocal(p);
    hideFeedback();
    UView* receiver = target;
    receiver->incRef();
    int32_t result = receiver->onDrop(p, this);
    dropResult = result;
    if (result && root)
        if (UWindow* window = root->getWindow())
            window->bringToFront();
    receiver->release();
    return result;
}

void UDragPack::idle()
{
    if (!(flags & kFeedbackVisible) || !feedback || !target || !gController)
        return;
    int32_t held = gController->getKeyModifiers();
    bool copy = isCopy(held);
    if (copy != bool(flags & kCopyShown) || held != modifiers) {
        flags = copy ? (flags | kCopyShown) : (flags & ~uint32_t(kCopyShown));
        modifiers = held;
        feedback->move(this, target, currentPoint);
    }
}

int32_t UDragPack::track()
{
    if (!gController || !gEventHandler)
        return 0;
    dropResult = 0;
    UWindow* sourceWindow = source ? source->getWindow() : nullptr;
    bool grabbed = sourceWindow && platform::ui::backend().grabPointer(sourceWindow->getPlatformWindow());
    gEventHandler->startIdleTimer();
    // The package may live on its caller's stack: the steps below take and
    // give back references of their own only.
    incRef();
    UView* over = nullptr;
    FTypes::Point where;
    bool moved = false;
    // Outside the program's windows the drag is offered to other programs.
    const std::vector<std::string> foreignTypes = getForeignTypes();
    bool foreign = false;
    auto outside = platform::ui::DragOutState::none;
    bool released = false;
    for (;;) {
        int32_t x = 0, y = 0, buttons = 0, held = 0;
        platform::ui::backend().getPointer(x, y, buttons, held);
        FTypes::Point now(x, y);
        UWindow* window = gDesktop ? gDesktop->findWindowAt(now) : sourceWindow;
        if (window != over) {
            if (over && root)
                dragLeave(now);
            over = window;
            if (over)
                enterPlatformDrag(0, over);
            moved = false;
        }
        if (over && (!moved || now != where))
            dragWithin(now);
        showDragPicture(now);
        if (over && outside != platform::ui::DragOutState::none) {
            platform::ui::backend().leaveDragOut();
            outside = platform::ui::DragOutState::none;
        } else if (!over && !foreignTypes.empty() && (!moved || now != where)) {
            if (!foreign) {
                platform::ui::DragOffer offer;
                offer.types = foreignTypes;
                offer.provide = [this](const std::string& type, std::string& bytes) {
                    return getForeignData(type, bytes);
                };
                foreign = platform::ui::backend().beginDragOut(
                    sourceWindow ? sourceWindow->getPlatformWindow() : 0, offer);
            }
            if (foreign)
                outside = platform::ui::backend().moveDragOut(x, y, held);
        }
        where = now;
        moved = true;
        if (!(buttons & UInputState::kAnyButton)) {
            released = true;
            break;
        }
        idle();
        if (!gController->trackIdle())
            break;
        // A step runner feeds the events itself (the driver's scripts); else wait a little for them.
        if (!UController::hasTrackingStepRunner() || gEventHandler->hasPendingEvents())
            gEventHandler->dispatchNextEvent(10);
    }
    // The picture goes at the drop, before the target draws what it took.
    hideDragPicture();
    if (over && root) {
        if (isAccepted())
            drop();
        dragLeave(where);
    }
    if (foreign) {
        if (released && outside == platform::ui::DragOutState::accepted) {
            if (platform::ui::backend().dropDragOut(kForeignDropWaitMs))
                dropResult = kForeignDropResult;
        } else {
            platform::ui::backend().endDragOut();
        }
    }
    gEventHandler->stopIdleTimer();
    if (grabbed)
        platform::ui::backend().releasePointer();
    int32_t result = dropResult;
    release();
    return result;
}

int32_t UDragPack::receiveMessage(FMessage* message)
{
    if (message->isName("Idle"))
        return 1;
    if (message->isName("Drop")) {
        auto* view = cmCast<UView>(message->getObject("View"));
        if (view && current) {
            FTypes::Point p = current->currentPoint;
            view->globalToLocal(p);
            current->dropResult = view->onDrop(p, this);
            if (view->getWindow() && current->dropResult)
                view->getWindow()->bringToFront();
        }
        release();
        return 0;
    }
    return UDataPackage::receiveMessage(message);
}
