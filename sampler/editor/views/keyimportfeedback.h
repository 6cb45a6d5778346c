#pragma once
#include "framework/gui/app/udragfeedback.h"
#include "framework/gui/app/udragpack.h"
#include "framework/gui/draw/ucolor.h"
#include "framework/gui/views/uwindow.h"
#include "sampler/browserbase/importitems.h"
#include "sampler/pluginui/cview.h"

#include <cstdint>
#include <string>

class VstSampler;

// Import items dragged over a view of keys (the keyboard, the key zones):
// the items, the mapping options the last drawing chose for the focus
// program, and the scheme's two drag colours.
class KeyImportFeedback : public UStandardDragFeedback
{
public:
    // Takes over the reference to the items.
    KeyImportFeedback(ImportItems* items, VstSampler* sampler);
    ~KeyImportFeedback() override;
    KeyImportFeedback(const KeyImportFeedback&) = delete;
    KeyImportFeedback& operator=(const KeyImportFeedback&) = delete;

    ImportItems* getItems() const { return items; }
    ImportOptions& getOptions() { return options; }

    // The held modifiers as the mappings read them: 1 Shift, 4 Command.
    static int32_t heldModifiers();
    // What the drop will do, for the tooltip.
    std::string describe() const;
    // The drop: the mapping counts as chosen and the import is posted; 2 when
    // posted, 0 without items, a target program or a messenger.
    int32_t postImport();

protected:
    ImportItems* items;
    ImportOptions options;
    UColor drag1;
    UColor drag2;
};

namespace editorviews {

// Drag-over of a view of keys: a Feedback over the import items the package
// holds; false when it holds none.
template <class Feedback> bool acceptImportDrag(CmObject* drag, VstSampler* sampler)
{
    auto* package = cmCast<UDragPack>(drag);
    if (!package)
        return false;
    ImportItems* items = ImportItems::fromDataPackage(*package, sampler);
    if (!items)
        return false;
    package->setFeedback(new Feedback(items, sampler));
    return true;
}

// The view's Feedback while its import drag is over the view, else null.
template <class Feedback> Feedback* currentImportDrag(const CView* view)
{
    UDragPack* drag = UDragPack::getCurrent();
    return drag && drag->getTarget() == view ? dynamic_cast<Feedback*>(drag->getFeedback()) : nullptr;
}

// The drop on a view of keys: its window comes to the front, then the import
// the Feedback chose is posted (2), or nothing happens (0) when the view takes
// no drops or the drag brought no Feedback.
template <class Feedback> int32_t dropImport(CView* view, CmObject* drag, bool enabled = true)
{
    if (UWindow* window = view->getWindow())
        window->activateWindow();
    auto* package = cmCast<UDragPack>(drag);
    auto* feedback = package ? dynamic_cast<Feedback*>(package->getFeedback()) : nullptr;
    if (!enabled || !feedback)
        return 0;
    return feedback->postImport();
}

} // namespace editorviews
