#pragma once
#include "framework/gui/controls/ucontrol.h"

#include <cstdint>

class FViewNode;
class IController;

// Sizes its first subview by the normalised position of one value per axis,
// between a minimum fraction and the full size, from one edge, the other or
// the centre.
class UStretchView : public UControl
{
public:
    enum : int32_t {
        kInvertX = 0x1,
        kInvertY = 0x2,
        kStretchLeft = 0x10,
        kStretchTop = 0x20,
        kStretchRight = 0x40,
        kStretchBottom = 0x80,
        kStretchAll = 0xF0,
    };

    UStretchView();
    // A minimum fraction of 0 takes the value's own minimum / maximum.
    UStretchView(const FTypes::Rect& frame, UValue* xValue, UValue* yValue, int32_t style, float xMinFraction,
                 float yMinFraction);
    UStretchView(const UStretchView& other);
    ~UStretchView() override;

    void layout();

    void update(CmObject* sender, int32_t message) override;
    bool onAttach(UView* parent) override;
    bool onDetach(UView* parent) override;
    bool onParentResized(const FTypes::Rect& oldBounds) override;

    // The custom control class "ustretchview" of skins.
    static UView* createFromNode(FViewNode* node, IController* controller);
    static bool registerControlClass();

    CM_DECLARE_CLASS(UStretchView, UControl)

private:
    UValue* xValue = nullptr;
    UValue* yValue = nullptr;
    int32_t style = 0;
    float xMinFraction = 0.f;
    float yMinFraction = 0.f;
};
