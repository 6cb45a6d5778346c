#pragma once
#include "framework/base/cmobject.h"
#include "framework/gui/values/uintvalue.h"

#include <cstdint>
#include <vector>

class UIntValue;

// An item with a size of its own: item numbers count from 1.
struct UTab
{
    int32_t item = 0;
    int32_t size = 0;
};

// Maps item numbers to pixel positions along one axis for items that mostly
// share a default size, with a zoom factor offered to sliders as an integer
// value of 0 to 10000 on a square-root law. Main thread.
class UScale : public CmObject
{
public:
    enum : int32_t {
        kZoomSizes = 0x2,   // sizes and positions are multiplied by the zoom
        kZoomChanged = 0x4, // set while the zoom's change notice is delivered
    };

    explicit UScale(double zoom = 1.0, double minZoom = 0.5, double maxZoom = 4.0);
    UScale(const UScale& other);
    ~UScale() override;

    bool isEqual(const CmObject* other) const override;
    void onChanged(int32_t message) override;
    // A slider edit of the zoom value.
    void update(CmObject* sender, int32_t message) override;
    // The zoom value's edit brackets go to the edit target with "Scale".
    int32_t receiveMessage(FMessage* message) override;

    virtual CmObject* getOwnerLink1() const { return ownerLink1; }
    virtual void setOwnerLink1(CmObject* o) { ownerLink1 = o; }
    virtual CmObject* getOwnerLink2() const { return ownerLink2; }
    virtual void setOwnerLink2(CmObject* o) { ownerLink2 = o; }
    // Clamped to the limits; stored even when unchanged.
    virtual void setZoom(double z);
    virtual double getZoom() const { return zoom; }
    // Makes the scale the value's target.
    virtual UIntValue* getZoomValue();
    // False when min >= max or nothing changes.
    virtual bool setZoomRange(double minimum, double maximum);
    virtual double getMaxZoom() const { return maxZoom; }
    virtual double getMinZoom() const { return minZoom; }
    virtual int32_t getTabCount() const { return int32_t(tabs.size()); }
    virtual void setDefaultSize(int32_t size);
    virtual int32_t getDefaultSize() const;
    // Inserts an item (later tabs move up) unless the item has a tab already.
    virtual void setTab(int32_t item, int32_t size);
    // Removes an item: later tabs move down.
    virtual void removeItem(int32_t item);
    virtual void removeAllTabs();
    virtual int32_t getTabSize(int32_t position) const;
    // The combined size of the first n items; always true.
    virtual bool getPosition(int32_t n, int32_t& position) const;
    // The index (from 0) of the item holding the position; false beyond the last tab.
    virtual bool getItemAt(int32_t position, int32_t& item) const;
    virtual int32_t toZoomed(double v) const { return int32_t(v * zoom); }
    virtual int32_t fromZoomed(double v) const { return int32_t(v / zoom); }

    int32_t getPosition(int32_t n) const
    {
        int32_t p = 0;
        getPosition(n, p);
        return p;
    }
    const UTab& getTab(int32_t position) const { return tabs[size_t(position)]; }
    void setNotify(bool state) { notify = state; }
    void setEditTarget(CmObject* target) { editTarget = target; }
    bool wantsEditMessages() const;
    void setWantsEditMessages(bool state);
    int32_t getFlags() const { return flags; }
    void setFlags(int32_t f) { flags = f; }

    CM_DECLARE_CLASS(UScale, CmObject)

private:
    std::vector<UTab> tabs;
    bool notify = false;
    CmObject* ownerLink1 = nullptr;
    CmObject* ownerLink2 = nullptr;
    int32_t defaultSize = 20;
    double zoom;
    double minZoom;
    double maxZoom;
    UIntValue* zoomValue = nullptr;
    CmObject* editTarget = nullptr;
    int32_t flags = 0;
};

// The zoom law packed into an integer value of 0 to 10000.
class UZoomValue : public UIntValue
{
public:
    UZoomValue(double minZoom = 0.5, double maxZoom = 4.0);
    UZoomValue(const UZoomValue& other) = default;

    // Clamped; nothing when unchanged.
    void setZoom(double z);
    double getZoom() const { return zoom; }
    // Nothing when min >= max; else the zoom is applied again, announced.
    void setZoomRange(double minimum, double maximum);
    void setValue(int32_t v) override;

    CM_DECLARE_CLASS(UZoomValue, UIntValue)

private:
    void applyZoom(double z);

    double zoom = 1.0;
    double minZoom;
    double maxZoom;
};
