#pragma once
#include "sampler/browserbase/vskeypitch.h"
#include "sampler/editor/controllers/vseditorviews.h"
#include "sampler/pluginui/cview.h"

#include <cstdint>
#include <functional>
#include <string>
#include <utility>

class UDragPack;
class UTimer;
class VstSample;
class VstSampler;
class VstSamplerPatch;

// The list page's tree of programs, folders and zones: one row per program,
// and below an open program or folder the rows of its child folders and then
// one row per zone. It shows what is loaded, selected, current and muted;
// clicks select, open and close folders, rename (double click), open the
// program and zone menus and drag selected zones out; zones, browser items,
// files and program text can be dropped onto a program or folder row. The
// rows are worked out from the patch tree on every use. Main thread.
class VsListView : public CControl, public IListPageView
{
public:
    // Ids and interval of the drag timer that scrolls near the edges.
    static constexpr int32_t kDragTimerId = 666;
    static constexpr uint32_t kDragTimerInterval = 100;
    // The band at the top and bottom that scrolls while dragging.
    static constexpr int32_t kScrollBand = 20;

    VsListView(const URect& size, CControlListener* listener, int32_t tag, VstSampler* sampler, int32_t unused,
               CBitmap* background);
    ~VsListView() override;
    VsListView(const VsListView&) = delete;
    VsListView& operator=(const VsListView&) = delete;

    // Row height and font number for a zoom.
    static int32_t rowHeightFor(double zoom);
    static int32_t fontFor(double zoom);

    // IListPageView.
    void setListNavigation(double offset, double zoom) override;
    double visibleFraction() const override;
    void scrollToProgram(VstSamplerPatch* patch) override;
    double getListOffset() const override { return scroll; }
    double getListZoom() const override { return zoom; }

    void setNavigation(const NavigationState& state) { setListNavigation(state.yOffset, state.yZoom); }
    // The patch of the row under a point of the view (a zone row answers its
    // patch) and, when asked, the outline of that patch's row; null over an
    // empty list.
    VstSamplerPatch* rowAt(const UPoint& local, CRect* outline);
    // Rows of a patch, or of the whole list for null.
    int32_t countRows(const VstSamplerPatch* patch) const;
    // The patch of a row and, on a zone row, the zone's index (else -1);
    // false past the last row.
    bool findRow(int32_t row, VstSamplerPatch*& patch, int32_t& zone) const;
    // One wheel step: positive distances move toward the top. False when the
    // offset stayed.
    bool wheelBy(float distance);
    // The edge scrolling of a drag: a point near the top or bottom scrolls.
    void scrollNearEdge(const UPoint& local);

    // The text of a patch row: "01. name" for a program (three digits from
    // 100 on), the name for a folder.
    std::string rowLabel(const VstSamplerPatch* patch) const;

    int32_t getFirstVisibleRow() const { return firstVisibleRow; }
    // Rows the last drawing showed.
    int32_t getDrawnRows() const { return drawnRows; }
    int32_t getAnchorZone() const { return anchorZone; }
    bool isFocused() const { return focused; }
    VstSampler* getSampler() const { return sampler; }
    // What runs the drag of zones out of a list; by default the platform's
    // drag (UDragPack::track). Null restores it.
    using DragRunner = std::function<void(UDragPack& drag)>;
    static void setDragRunner(DragRunner runner) { dragRunner = std::move(runner); }
    // The drag timer of the process while a drag moves over a list.
    static UTimer* getDragTimer() { return dragTimer; }

    void draw(CDrawContext* context) override;
    void mouse(CDrawContext* context, const UPoint& where) override;
    bool onWheel(CDrawContext* context, const UPoint& where, float distance) override;
    void onFocus() override;
    void onBlur() override;
    bool onDragOver(const FTypes::Point& p, CmObject* drag) override;
    bool acceptsDrop(const FTypes::Point& p, CmObject* drag) override;
    bool onDragLeave(const FTypes::Point& p, CmObject* drag) override;
    int32_t onDrop(const FTypes::Point& p, CmObject* drag) override;
    using CView::onDrop;
    int32_t receiveMessage(FMessage* message) override;

    // Colours.
    CColor programTextColour { 166, 223, 234, 255 };
    CColor folderTextColour { 212, 233, 255, 255 };
    CColor programDimColour { 69, 177, 214, 255 };
    CColor folderDimColour { 69, 177, 214, 255 };
    CColor zoneTextColour { 255, 255, 255, 255 };
    CColor zoneDimColour { 210, 160, 160, 255 };
    CColor selectionColour { 78, 107, 149, 255 };
    CColor focusFrameColour { 169, 203, 223, 255 };

private:
    VstSamplerPatch* root() const;
    VstSamplerPatch* currentProgram() const;
    int32_t levelOf(const VstSamplerPatch* patch) const;
    void drawPatchRow(CDrawContext* context, VstSamplerPatch* patch, const CRect& r, int32_t level, bool current);
    void drawZoneRow(CDrawContext* context, VstSamplerPatch* patch, VstSample* zone, int32_t index, const CRect& r,
                     int32_t level, bool current);
    void drawConnectors(CDrawContext* context, const VstSamplerPatch* patch, const UPoint& start, int32_t level,
                        bool patchForm);
    void line(CDrawContext* context, int32_t x0, int32_t y0, int32_t x1, int32_t y1);
    void rename(VstSamplerPatch* patch, int32_t zone);
    bool dragZones(VstSamplerPatch* patch);
    void selectionClick(VstSamplerPatch* patch, int32_t zone, int32_t buttons);
    void selectSiblingRange(VstSamplerPatch* patch);
    void tellListener();
    void stopDragTimer();

    VstSampler* sampler;
    double scroll = 0.0;
    double zoom = 0.5;
    int32_t rowHeight = 12;
    int32_t firstVisibleRow = 0;
    int32_t drawnRows = 0;
    int32_t anchorZone = -1;
    bool focused = false;
    uint32_t lastClickTime = 0;
    int32_t lastClickRow = -1;

    static inline UTimer* dragTimer = nullptr;
    static inline DragRunner dragRunner;
};
