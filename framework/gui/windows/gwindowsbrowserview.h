#pragma once
#include "framework/gui/windows/gwindowsinformer.h"

#include <cstdint>
#include <vector>

class GTreeView;
class UStringListValue;

// The browser's content: the window tree on the left, the buttons on the right.
class GWindowsBrowserView : public UView
{
    CM_DECLARE_CLASS(GWindowsBrowserView, UView)
public:
    enum : int32_t {
        kTagOk = 1,
        kTagMinimize = 1000,
        kTagRestore = 1001,
        kTagClose = 1002,
        kTagCascade = 1003,
        kTagActivate = 1004,
    };
    // Modes of the "Mode" toggle.
    enum : int32_t { kSelected = 0, kCascaded = 1, kAll = 2 };

    GWindowsBrowserView() = default;
    explicit GWindowsBrowserView(const FTypes::Rect& frame);
    GWindowsBrowserView(const GWindowsBrowserView& other);
    ~GWindowsBrowserView() override;

    void update(CmObject* sender, int32_t message) override;

    GWindowsInformer* getInformer() const { return informer; }
    UStringListValue* getModeValue() const { return modeValue; }
    GTreeView* getTreeView() const { return treeView; }
    // The windows of the selection, each once.
    std::vector<UWindow*> selectedWindows() const;

private:
    GWindowsInformer* informer = nullptr;
    UStringListValue* modeValue = nullptr;
    GTreeView* treeView = nullptr;
};
