#pragma once
#include "sampler/browserbase/vskeypitch.h"
#include "sampler/editor/controllers/vseditorviews.h"
#include "sampler/pluginui/cview.h"

#include <cstdint>
#include <string>
#include <vector>

class BriselEditor;
class VstSample;
class VstSampler;
class VstSamplerClipboard;
class VstSamplerPatch;

// The zones of the sampler's focus program as rectangles over keys (left to
// right, in the lanes of the key geometry) and velocities (bottom up), over a
// keyboard strip and a velocity grid. Zones are filled by state (loaded,
// muted, audio missing); overlaps within one patch get a darker fill.
// Presses select, move and resize zones or draw a selection band; every
// gesture that changes the program first takes one undo snapshot into the
// sampler clipboard. Dragging past an edge, the wheel and the arrow keys
// scroll through the editor's key-zone navigation when the view has an
// editor, else directly.
class KeyZonesView : public CEditor, public KeyPitch, public IKeyZonesView
{
public:
    enum : int32_t { kCompact = 1 };
    enum TipMode : int32_t { kTipNone = 0, kTipMove = 1, kTipResize = 2, kTipSelection = 3 };

    KeyZonesView(const URect& size, VstSampler* sampler, int32_t displayFlags);
    ~KeyZonesView() override;

    // A zone name cut into the rows of a narrow column, at most maxRows: one
    // character a row (a UTF-8 sequence stays whole), '_', '-', '(' and ')'
    // as spaces.
    static std::vector<std::string> verticalNameRows(const char* name, int32_t maxRows);
    KeyZonesView(const KeyZonesView&) = delete;
    KeyZonesView& operator=(const KeyZonesView&) = delete;

    void setNavigation(const NavigationState& state) override;
    void getNavigation(NavigationState& state) const override;

    // The editor it belongs to: its clipboard takes the undo snapshots, it
    // hears of zone changes (1000), runs the menus, renames and splits, and
    // its key-zone page carries the scroll requests.
    void setEditor(BriselEditor* e);
    BriselEditor* getEditor() const { return editor; }

    double velocityToY(int32_t velocity) const;
    int32_t yToVelocity(double y) const;
    void zoneRect(const VstSample* zone, CRect& out) const;
    void rangeRect(const VstKeyRange& range, CRect& out) const;

    // The zone under a key and velocity: the patch's own zones in order,
    // then its visible child patches; patch names where it was found.
    VstSample* findZoneAt(VstSamplerPatch*& patch, int32_t key, int32_t velocity) const;
    // Whether moveSelectedZones with these deltas would move any zone.
    bool selectionWouldMove(const VstSamplerPatch* patch, int32_t keyDelta, int32_t velocityDelta) const;
    // Moves every selected zone by the deltas, limited per patch to 0..127.
    void moveSelectedZones(VstSamplerPatch* patch, int32_t keyDelta, int32_t velocityDelta,
                           bool transposeRoot) override;
    // Moves the chosen edges of every selected zone, each kept in order.
    void moveSelectedEdges(VstSamplerPatch* patch, int32_t lowKey, int32_t highKey, int32_t lowVelocity,
                           int32_t highVelocity) override;
    bool scrollToShow(VstSamplerPatch* patch, VstSample* zone) override;
    bool wheelStep(const UPoint& where, float distance) override;
    void redrawZones() override { redraw(); }

    // One scroll step toward the edge a view-local point lies beyond;
    // true when the view moved (at the end of the range a request moves nothing).
    bool autoScroll(const UPoint& p);
    // Forgets how far the pointer went past the edges.
    void resetScrollEdges();
    // While the button is held with the pointer (the frame's coordinates)
    // within 10 pixels of the left or right edge, steps toward that edge and
    // tells the callback of each move; a point farther inside only tells it
    // once. The callback hears once more at the end.
    int32_t trackEdgeScroll(CTrackCallback* callback, CDrawContext* context, const UPoint& where);
    int32_t trackMouse(CTrackCallback* callback, CDrawContext* context, const UPoint& where) override
    {
        return trackEdgeScroll(callback, context, where);
    }
    void valueChanged(CControl*) override {}

    void draw(CDrawContext* context) override;
    void mouse(CDrawContext* context, const UPoint& where) override;
    bool onWheel(CDrawContext* context, const UPoint& where, float distance) override;
    int32_t onKeyDown(VstKeyCode& key) override;
    using CView::onKeyDown;
    bool onMouseEnter(const FTypes::Point& p) override;
    bool onMouseMove(const FTypes::Point& p) override;
    bool onMouseLeave(const FTypes::Point& p) override;
    void getTooltip(FTypes::String& out, const FTypes::Point& p) override;
    // Audio files from the system, imported from the key under the point.
    bool onDrop(void** paths, int32_t count, int32_t type, const UPoint& where) override;
    // Import items dragged from the browser: a mapping preview, then the import.
    bool onDragOver(const FTypes::Point& p, CmObject* drag) override;
    bool onDragLeave(const FTypes::Point& p, CmObject* drag) override;
    int32_t onDrop(const FTypes::Point& p, CmObject* drag) override;
    bool attached(CView* parent) override;
    bool removed(CView* parent) override;
    // A new size shows other keys and velocities at the same scroll and zoom.
    bool setFrame(const FTypes::Rect& r, bool redraw) override;

    // Where the undo snapshots go: the editor's clipboard; without one the sampler's.
    void setClipboard(VstSamplerClipboard* c) { clipboard = c; }

    int32_t getBottomVelocity() const { return bottomVelocity; }
    int32_t getHighestKey() const { return highestKey; }
    double getPixelsPerVelocity() const { return pixelsPerVelocity; }
    int32_t getTipMode() const { return tipMode; }
    void setTipMode(int32_t mode) { tipMode = mode; }
    const CRect& getTipRange() const { return tipRange; }
    // The cursor the hover or the last gesture asked for (0 the arrow).
    int32_t getCursorShown() const { return cursorShown; }
    bool hasUndoSnapshot() const { return undoSnapshotHeld; }
    bool getPatternFill() const override { return patternFill; }
    void setPatternFill(bool on) override;
    bool isLocked() const { return locked; }
    void setLocked(bool on) override { locked = on; }
    // Overlap fills drawn by the last paint pass (zone pairs after de-duplication).
    int32_t getOverlapsDrawn() const { return overlapsDrawn; }

private:
    struct Facet
    {
        int32_t keyLow, keyHigh, velocityLow, velocityHigh, flag;
        bool operator==(const Facet& o) const
        {
            return keyLow == o.keyLow && keyHigh == o.keyHigh && velocityLow == o.velocityLow
                && velocityHigh == o.velocityHigh && flag == o.flag;
        }
    };

    VstSamplerPatch* focusProgram() const;
    void pickStrip();
    void drawGrid(CDrawContext* context);
    // Over the zones in `covered` (the view's own coordinates).
    void drawVelocityNumbers(CDrawContext* context, const std::vector<CRect>& covered);
    void collectZoneRects(VstSamplerPatch* patch, std::vector<CRect>& loaded, std::vector<CRect>& muted,
                          std::vector<CRect>& unloaded);
    void fillRects(CDrawContext* context, std::vector<CRect>& list, int32_t kind);
    void drawOverlaps(CDrawContext* context, VstSamplerPatch* patch);
    void drawOverlap(CDrawContext* context, VstSample* a, VstSample* b);
    void drawZoneFrames(CDrawContext* context, VstSamplerPatch* patch);
    void drawZone(CDrawContext* context, VstSample* zone, bool simple);
    bool takeFacet(const Facet& facet);

    void takeUndoSnapshot();
    VstSamplerClipboard* undoClipboard() const;
    // Tells the editor the current zone changed (1000).
    void tellZoneChanged();
    void requestNavigation(const NavigationState& state);
    void setCursorKind(int32_t kind);
    void setZoneEdges(VstSample* zone, const VstKeyRange& next);
    bool scrollToShowIn(VstSamplerPatch* patch, VstSample* zone);
    void centreOn(int32_t lowKey, int32_t highKey);
    void stepZone(bool up, bool keepSelection);
    void resizeZone(CDrawContext* context, VstSample* zone, int32_t part, const UPoint& press, bool shift);
    void moveZone(CDrawContext* context, VstSample* zone, const UPoint& press);
    void rubberBand(CDrawContext* context, VstSample* pressZone, VstSamplerPatch* pressPatch, const UPoint& press,
                    bool state);
    void redraw();

    int32_t displayFlags;
    double pixelsPerVelocity = 1.0;
    double velocitiesPerPixel = 1.0;
    double yOffset = 0.5;
    double yZoom = 0.5;
    CRect tipRange;
    CRect scrollEdges;
    VstSamplerClipboard* clipboard = nullptr;
    BriselEditor* editor = nullptr;
    std::string tooltipText;
    int32_t cursorShown = 0;
    CBitmap* strip = nullptr;
    CBitmap* strips[3] = {};
    int32_t bottomVelocity = 0;
    int32_t patchDepth = 0;
    int32_t highestKey = 127;
    int32_t tipMode = kTipNone;
    bool undoSnapshotHeld = false;
    bool gestureSnapshot = false;
    bool scrolling = false;
    bool locked = false;
    bool patternFill = true;
    int32_t overlapsDrawn = 0;
    std::vector<Facet> facets;
};
