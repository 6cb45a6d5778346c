#pragma once
#include "framework/gui/views/uview.h"

class GFolderViewer;

// One line above a folder list naming where it is: "Viewing: " and the path
// of the shown folder, from the root down, joined with backslashes. Holds one
// reference to the folder viewer and is its dependent.
class GFolderTitleView : public UView
{
    CM_DECLARE_IDENTITY(GFolderTitleView, UView)
public:
    GFolderTitleView(const FTypes::Rect& frame, GFolderViewer* folderViewer);
    GFolderTitleView(const GFolderTitleView& other);
    ~GFolderTitleView() override;
    GFolderTitleView* clone() const override { return new GFolderTitleView(*this); }

    virtual void updateTitle();

    void update(CmObject* sender, int32_t message) override;
    bool draw(const FTypes::Rect& update) override;
    bool drawBackground(const FTypes::Rect& updateInFrame) override;
    void resetBounds() override;

    // The whole line as drawn: the translated prefix and the path.
    void getTitleText(FTypes::String& out) const;

private:
    GFolderViewer* folderViewer = nullptr;
};
