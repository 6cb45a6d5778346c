#pragma once
#include "framework/core/funknown.h"
#include "framework/gui/views/uwindow.h"

#include <cstdint>
#include <vector>

class CmContainer;
class IController;
class UDataPackage;
class UValue;

// The ordinary document window: lives in the document plane.
class UDocWindow : public UWindow
{
public:
    UDocWindow() = default;
    // An empty frame becomes (50, 50, 500, 400). The window is made on the
    // windowing layer and put in front of the document plane.
    UDocWindow(const FTypes::Rect& frame, uint32_t style, const char* title);
    UDocWindow(const UDocWindow& other) = default;
    ~UDocWindow() override;

    virtual bool select();
    virtual bool deselect() { return true; }
    bool createPlatformWindow() override;

    CM_DECLARE_CLASS(UDocWindow, UWindow)

private:
    void* data = nullptr; // kept for subclasses
};
