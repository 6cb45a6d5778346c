#pragma once
#include "sampler/editor/controllers/vskeypitch.h"
#include "sampler/pluginui/cview.h"

#include <cstdint>
#include <vector>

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
// sampler clipboard.
class KeyZonesView : public CControl, public KeyPitch
{
public:
    enum : int32_t { kCompact = 1 };
    enum TipMode : int32_t { kTipNone = 0, kTipMove = 1, kTipResize = 2, kTipSelection = 3 };

    KeyZonesView(const URect& size, VstSampler* sampler, int32_t displayFlags);
    ~KeyZonesView() override;
    KeyZonesView(const KeyZonesView&) = delete;
    KeyZonesView& operator=(const KeyZonesView&) = delete;

    void setNavigation(const NavigationState& state);
    void getNavigation(NavigationState& state) const;

    double velocityToY(int32_t velocity) const;
    int32_t yToVelocity(double y) const;
    void zoneRect(const VstSample* zone, CRect& out) const;
    void rangeRect(const VstKeyRange& range, CRect& out) const;

    // The zone under a key and velocity: the patch's own zones in order,
    // then its visible child patches; patch names where it was found.
    VstSample* findZoneAt(VstSamplerPatch*& patch, int32_t key, int32_t velocity) const;
    // Moves every selected zone by the deltas, limited per patch to 0..127.
    void moveSelectedZones(VstSamplerPatch* patch, int32_t keyDelta, int32_t velocityDelta, bool transposeRoot);
    // Moves the chosen edges of every selected zone, each kept in order.
    void moveSelectedEdges(VstSamplerPatch* patch, int32_t lowKey, int32_t highKey, int32_t lowVelocity,
                           int32_t highVelocity);

    void draw(CDrawContext* context) override;
    void mouse(CDrawContext* context, const UPoint& where) override;
    bool attached(CView* parent) override;
    bool removed(CView* parent) override;

    // Where the undo snapshots go: the editor's clipboard; without one the sampler's.
    void setClipboard(VstSamplerClipboard* c) { clipboard = c; }

    int32_t getBottomVelocity() const { return bottomVelocity; }
    int32_t getHighestKey() const { return highestKey; }
    double getPixelsPerVelocity() const { return pixelsPerVelocity; }
    int32_t getTipMode() const { return tipMode; }
    bool hasUndoSnapshot() const { return undoSnapshotHeld; }
    bool getPatternFill() const { return patternFill; }
    void setPatternFill(bool on) { patternFill = on; }
    bool isLocked() const { return locked; }
    void setLocked(bool on) { locked = on; }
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
    void drawVelocityNumbers(CDrawContext* context);
    void collectZoneRects(VstSamplerPatch* patch, std::vector<CRect>& loaded, std::vector<CRect>& muted,
                          std::vector<CRect>& unloaded);
    void fillRects(CDrawContext* context, std::vector<CRect>& list, int32_t kind);
    void drawOverlaps(CDrawContext* context, VstSamplerPatch* patch);
    void drawOverlap(CDrawContext* context, VstSample* a, VstSample* b);
    void drawZoneFrames(CDrawContext* context, VstSamplerPatch* patch);
    void drawZone(CDrawContext* context, VstSample* zone, bool simple);
    bool takeFacet(const Facet& facet);

    void takeUndoSnapshot();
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
    VstSampler* sampler;
    VstSamplerClipboard* clipboard = nullptr;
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
