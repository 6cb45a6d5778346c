#pragma once
#include "framework/gui/views/uview.h"

class FPath;
class UScaledImage;

// The picture beside an image open dialog's file list: the selected file,
// fitted into the view inside the scheme's margin.
class UImagePreview : public UView
{
public:
    explicit UImagePreview(const FTypes::Rect& frame);

    // "FileSelector" notices: 0 for other messages, -1 without "Type", 1 otherwise.
    int32_t receiveMessage(FMessage* message) override;
    UScaledImage* getImage() const { return image; }

    // No identity of its own: it answers as a plain view.

private:
    UScaledImage* image; // a subview: the tree owns it
};

// The open dialog for one image file among the readable types; with a preview
// beside the list. The path is the caller's; none when cancelled.
FPath* selectImageFile(const char* title, bool withPreview);
// The save dialog among the writable types, BMP chosen first.
FPath* selectImageFileForSaving(const char* title, FPath* path, CmObject* accessory);
