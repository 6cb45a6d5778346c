#pragma once
#include "framework/base/cmobject.h"
#include "framework/base/upoint.h"
#include "framework/base/urect.h"

#include <cstdint>

class UDrawDevice;
class UDrawPort;
class USprite;
class UTransparentWindow;
class UView;

// Draws the sprite's picture through the port, in the view's coordinates.
using USpriteDrawFunction = void (*)(UDrawPort* port, USprite* sprite);

// A small picture that follows the mouse over a view while something is
// dragged, drawn on an overlay over the view's window so that the view's own
// pixels stay untouched. Its owner moves it on every mouse move; each show
// clears the view's visible area on the overlay and draws the picture anew.
// Main thread.
class USprite : public CmObject
{
    CM_DECLARE_IDENTITY(USprite, CmObject)
public:
    USprite() = default;
    // The hot spot is the start point's offset from the rectangle's top-left;
    // the overlay is made and shown at once.
    USprite(UView* view, const FTypes::Rect& r, int32_t ownerValue, USpriteDrawFunction draw,
            const FTypes::Point& start, CmObject* ownerData);
    // Shares the overlay with one reference more.
    USprite(const USprite& other);
    USprite& operator=(const USprite&) = delete;
    ~USprite() override;
    USprite* clone() const override { return new USprite(*this); }

    // Puts the hot spot on the point; a shown sprite is drawn there.
    virtual void moveTo(UDrawDevice* port, const FTypes::Point& p);
    // The arguments are not used: the sprite makes its own port.
    virtual void show(UDrawDevice* port, const FTypes::Rect* r);
    // The picture stays on the overlay until the next show or the sprite goes.
    virtual void hide(UDrawDevice* port);

    const URect& getRect() const { return rect; }
    const UPoint& getHotSpot() const { return hotSpot; }
    const UPoint& getPosition() const { return position; }
    bool isShown() const { return shown; }
    UTransparentWindow* getOverlay() const { return overlay; }
    CmObject* getOwnerData() const { return ownerData; }
    int32_t getOwnerValue() const { return ownerValue; }

private:
    USpriteDrawFunction drawFunction = nullptr;
    URect rect;
    UPoint hotSpot;
    UPoint position;
    bool shown = false;
    UTransparentWindow* overlay = nullptr;
    UView* view = nullptr;
    CmObject* ownerData = nullptr;
    int32_t ownerValue = 0;
};
