#pragma once
#include "framework/base/upoint.h"

#include <cstdint>

// Forwards mouse moves to a cursor it holds a reference to.
class UCrossHairCursor;

class UCrossHairMover
{
public:
    explicit UCrossHairMover(UCrossHairCursor* cursor = nullptr)
        : cursor(cursor)
    {
    }
    UCrossHairMover(const UCrossHairMover&) = delete;
    UCrossHairMover& operator=(const UCrossHairMover&) = delete;
    virtual ~UCrossHairMover();

    // Draws the cursor; true.
    virtual bool draw(const FTypes::Rect& update);
    virtual void mouseMoved(const FTypes::Point& p);
    virtual void mouseEntered(const FTypes::Point& p);
    virtual void mouseLeft();
    // Maps a view point to a cursor point; unchanged here.
    virtual FTypes::Point transformPoint(const FTypes::Point& p) { return p; }

    UCrossHairCursor* getCrossHair() const { return cursor; }

protected:
    UCrossHairCursor* cursor = nullptr;
};
