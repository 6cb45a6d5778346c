/*
 * Shows the picture picked in a file dialog and runs the image dialogs. The open function builds
 * the list of file types, passes the preview to the dialog as its accessory view and lets go of it
 * after the dialog returns. Selection notices that reach the preview make it load the file into a
 * bitmap, which it hands to its scaled image subview. The save function uses the same list
 * builder, restricted to writable types, and takes its accessory from the caller.
 */
#include "framework/gui/views/uimagepreview.h"

#include "framework/base/cmlinkedlist.h"
#include "framework/base/cmtlinkedlist.h"
#include "framework/core/fmessage.h"
#include "framework/files/ffiletype.h"
#include "framework/files/fnativefilesystem.h"
#include "framework/files/fnpath.h"
#include "framework/gui/draw/ubitmapfilehandler.h"
#include "framework/gui/draw/udibitmap.h"
#include "framework/gui/draw/ugraphicfilehandler.h"
#include "framework/gui/views/uimage.h"
#include "framework/gui/views/uscaledimage.h"
#include "framework/gui/views/uscheme.h"

UImagePreview::UImagePreview(const FTypes::Rect& frameRect)
    : UView(frameRect)
{
    // Without a scheme the margin is 0. With a metric of 3 the inset is 6.
    int32_t m = getScheme() ? getScheme()->getMetric(0) : 0;
    FTypes::Rect inner(0, 0, frameRect.getWidth(), frameRect.getHeight());
    inner.inset(2 * m);
    image = new UScaledImage(inner, nullptr, UScaledImage::kFit);
    image->setAttachment(kAttachMask);
    setAttachment(kAttachMask);
    addView(image);
}

int32_t UImagePreview::receiveMessage(FMessage* message)
{
    if (!message || !message->isName("FileSelector"))
        return 0;
    const char* type = message->getString("Type");
    if (!type)
        return -1;
    if (std::string(type) != "NewSelectedPath")
        return 1;
    auto* path = cmCast<FPath>(message->getObject("SelectedPath"));
    if (!path)
        return 1;
    auto* bitmap = new UDIBitmap(path, 24);
    // A file that gives no pixels leaves the previous picture in place; the reference made here is
    // dropped in both cases.
    if (bitmap->getPixels()) {
        bitmap->setOpacity(255);
        image->setBitmap(bitmap);
    }
    bitmap->release();
    return 1;
}

namespace {

// The registry's types, as the file dialogs take them.
void imagePreviewTypes(bool writableOnly, CmTLinkedList<FFileType*>& out)
{
    CmLinkedList list;
    collectGraphicFileTypes(&list, writableOnly);
    CmIterator* it = list.newIterator();
    while (!it->isDone())
        out.append(static_cast<FFileType*>(it->next()));
    delete it;
}

} // namespace

FPath* selectImageFile(const char* title, bool withPreview)
{
    CmTLinkedList<FFileType*> types;
    imagePreviewTypes(false, types);
    UImagePreview* preview = withPreview ? new UImagePreview(FTypes::Rect(0, 0, 200, 150)) : nullptr;
    FPath* chosen = gFileSystem->chooseFile(title, &types, int16_t(types.getCount()), nullptr, preview, 0);
    if (preview)
        preview->release();
    return chosen;
}

FPath* selectImageFileForSaving(const char* title, FPath* path, CmObject* accessory)
{
    CmTLinkedList<FFileType*> types;
    imagePreviewTypes(true, types);
    // Stays -1 when no writable type matches the bitmap type. The loop runs to the end, so of
    // several matches the last one is chosen.
    int16_t index = -1;
    for (int32_t i = 0; i < types.getCount(); i++)
        if (types.at(i)->matches(getBitmapFileType()))
            index = int16_t(i);
    return gFileSystem->chooseSaveFile(title, &types, index, cmCast<FNPath>(path), accessory, 0);
}
