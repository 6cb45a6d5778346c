#pragma once
#include "sampler/editor/controllers/vseditorviews.h"
#include "sampler/editor/views/offsetzoomcontrol.h"
#include "sampler/pluginui/cview.h"

class UBitmapCollection;

// The bar drawn with the skin's scroll-bar images: 8 the track, 9 the thumb's
// middle, 10 and 11 its ends.
class CBitmapOffsetZoomControl : public COffsetZoomControl
{
public:
    CBitmapOffsetZoomControl(const URect& size, CControlListener* listener, int32_t tag,
                             UBitmapCollection* collection);
    ~CBitmapOffsetZoomControl() override;
    CBitmapOffsetZoomControl(const CBitmapOffsetZoomControl&) = delete;
    CBitmapOffsetZoomControl& operator=(const CBitmapOffsetZoomControl&) = delete;

    void draw(CDrawContext* context) override;
    UBitmapCollection* getCollection() const { return collection; }

private:
    UBitmapCollection* collection;
};
