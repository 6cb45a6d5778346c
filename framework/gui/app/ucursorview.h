#pragma once
#include "framework/gui/app/ucursor.h"
#include "framework/gui/draw/ucursorfile.h"
#include "framework/gui/views/uview.h"
#include "platform/ui/ui.h"

#include <cstdint>
#include <string>

class FPath;
class FStream;

// A view that only carries a cursor, shown while the pointer is in it.
class UCursorView : public UView
{
public:
    // Keeps its own reference to the cursor (may be none).
    UCursorView(const FTypes::Rect& frame, UCursor* cursor, const char* name = nullptr);
    UCursorView(const UCursorView& other);
    ~UCursorView() override;

    UCursor* getCursor() const { return cursor; }
    bool onMouseEnter(const FTypes::Point& p) override;

    CM_DECLARE_IDENTITY(UCursorView, UView)
    UCursorView* clone() const override { return new UCursorView(*this); }

private:
    UCursor* cursor;
};
