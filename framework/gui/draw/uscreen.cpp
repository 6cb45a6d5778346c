#include "framework/gui/draw/uscreen.h"

#include "framework/base/cmlinkedlist.h"
#include "framework/gui/draw/ubitmap.h"
#include "framework/gui/draw/udibitmap.h"
#include "framework/gui/draw/uoffscreen.h"
#include "platform/gfx/canvas.h"
#include "platform/theme/theme.h"

bool UScreen::idlePass = false;

namespace {

// The screens begun during the idle pass; the list holds one reference on
// each. Made on first use; the exit hook empties and deletes it, after which
// there is none.
CmLinkedList* gUScreenIdleList = nullptr;
bool gUScreenIdleListGone = false;

struct UScreenIdleListExit
{
    ~UScreenIdleListExit()
    {
        CmLinkedList* list = gUScreenIdleList;
        gUScreenIdleListGone = true;
        if (!list)
            return;
        list->removeAll();
        gUScreenIdleList = nullptr;
        list->release();
    }
};

CmLinkedList* screenIdleList()
{
    if (!gUScreenIdleList && !gUScreenIdleListGone) {
        static UScreenIdleListExit exitHook;
        gUScreenIdleList = new CmLinkedList;
        gUScreenIdleList->ownership = CmContainer::kRetains;
    }
    return gUScreenIdleList;
}

} // namespace

UScreen::UScreen(CmObject* window)
    : begunContext(true)
    , windowDevice(true)
{
    owner = window;
    if (owner)
        tellOwner(kWindowScreenBegun);
}

UScreen::UScreen(CmObject* window, platform::gfx::Canvas* canvas, UDrawState* windowState, bool beginContext)
    : begunContext(beginContext)
    , windowDevice(true)
{
    owner = window;
    context = canvas;
    state = windowState;
    if (context) {
        // The record stands for a fresh base state; a begun canvas is clipped
        // to its bounds only, which the record says so that such a clip is
        // not set twice.
        if (state) {
            state->reset();
            if (begunContext)
                state->clip.set(0, 0, context->getWidth(), context->getHeight());
        }
        context->save();
        context->setAntialias(false);
        context->save();
        ownsBase = true;
        if (begunContext && idlePass)
            if (CmLinkedList* idle = screenIdleList())
                idle->add(this);
    }
    if (owner)
        tellOwner(kWindowScreenBegun);
}

UScreen::UScreen(const UScreen& other)
    : UPhysicalDrawDevice(other)
    , begunContext(other.begunContext)
{
    if (owner)
        tellOwner(kWindowScreenBegun);
}

UScreen::~UScreen()
{
    endContext();
    CmLinkedList* idle = screenIdleList();
    if (idle && idle->containsPointer(this)) {
        // Only a screen released once too often gets here: the list's
        // reference is gone with it.
        idle->ownership = CmContainer::kNotOwned;
        idle->remove(this);
        idle->ownership = CmContainer::kRetains;
    }
    if (owner)
        tellOwner(kWindowScreenEnded);
    owner = nullptr;
}

void UScreen::tellOwner(int32_t message)
{
    if (auto* window = dynamic_cast<IScreenOwner*>(owner)) {
        if (message == kWindowScreenBegun)
            window->screenBegun(this);
        else
            window->screenEnded(this);
        return;
    }
    owner->update(this, message);
}

void UScreen::endContext()
{
    if (ownsBase && context) {
        context->restore();
        context->restore();
        context->flush();
    }
    ownsBase = false;
}

void UScreen::detachWindow()
{
    endContext();
    context = nullptr;
    state = nullptr;
    owner = nullptr;
}

void UScreen::releaseIdleScreens()
{
    // Emptied before any release, so a screen's end may begin another.
    if (CmLinkedList* idle = screenIdleList())
        idle->removeAll();
}

int32_t UScreen::getIdleScreenCount()
{
    CmLinkedList* idle = screenIdleList();
    return idle ? idle->getSize() : 0;
}

UColor UScreen::getThemeBackground()
{
    return UColor::fromRGB(platform::theme::getWindowBackground());
}

void UScreen::eraseThemeBackground(UScreen* screen, const FTypes::Rect& r)
{
    if (!screen || !screen->context || r.left >= r.right || r.top >= r.bottom)
        return;
    if (!screen->applyClip())
        return;
    platform::gfx::Canvas* c = screen->context;
    // The canvas's own state is put back afterwards: the record stays true.
    c->save();
    UColor::DeviceColor colour = getThemeBackground().createCGColor(1.0f);
    c->setColor(colour.red, colour.green, colour.blue, 1.0);
    c->setOperator(platform::gfx::Operator::source);
    c->setAntialias(false);
    c->newPath();
    c->rectangle(r.left, r.top, r.right - r.left, r.bottom - r.top);
    c->fill();
    c->restore();
}
