#pragma once
#include "sampler/editor/views/mpeeditor.h"

// Up to two envelopes over each other: the selected one is edited with
// handles, the other drawn behind it as a plain curve in a dark style; a
// secondary click switches between them.
class MultiMPEEditor : public MPEEditor
{
public:
    static constexpr int32_t kMaxEnvelopes = 2;

    MultiMPEEditor(const URect& size, CControlListener* listener, int32_t tag, int32_t envelopeCount,
                   CBitmap* background, int32_t options);

    void onBlur() override;
    void draw(CDrawContext* context) override;
    void mouse(CDrawContext* context, const UPoint& where) override;
    int32_t getPointCount() override;
    EnvelopeStyle* getStyle() override;
    using UView::drawBackground;
    virtual void drawBackground(CDrawContext* context);
    virtual void drawWave(CDrawContext* context) { (void)context; }

    void selectEnvelope(int32_t index) override;
    int32_t getSelectedEnvelope() const override { return selected; }
    void setEnvelopeAt(int32_t index, MultiPointEnvelope* e) override;
    MultiPointEnvelope* getEnvelopeAt(int32_t index) const;
    int32_t getEnvelopeCount() const { return envelopeCount; }
    EnvelopeStyle* getBackgroundStyle() { return &backgroundStyle; }

protected:
    MultiPointEnvelope* envelopes[kMaxEnvelopes] = {};
    EnvelopeStyle backgroundStyle;
    int32_t envelopeCount;
    int32_t selected = 1;
};

// The wave editor's variant, for the callers of this header.
#include "sampler/editor/views/wavemultimpeeditor.h"
