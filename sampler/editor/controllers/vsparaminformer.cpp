/*
 * Builds one assignment menu and shares it by reference count: the first retainShared creates it,
 * later calls add a reference, and the destructor clears the global pointer so that a later call
 * reads the structure anew.
 */
#include "sampler/editor/controllers/vsparaminformer.h"

#include "framework/gui/lists/umenu.h"
#include "sampler/editor/controllers/vsquickcontrolseditor.h"
#include "sampler/model/hostparamstructure.h"

namespace {

VsParamInformer* gQuickInformer = nullptr;

int32_t gQuickInformerReads = 0;

} // namespace

VsParamInformer::VsParamInformer()
    : menu(new UMenu)
{
    ++gQuickInformerReads;
    auto* structure = new VSTParamStructure;
    if (loadUserParamStructure(*structure) && structure->getRoot()) {
        menu->addItem("Not assigned", VsQuickControlsEditor::kNotAssigned);
        menu->addItem("~-~");
        VsParamMenuBuilder builder;
        // A failed build may leave half a menu, so everything goes, the two fixed entries
        // included.
        if (!structure->build(&builder, menu))
            menu->removeAll();
    }
    structure->release();
}

VsParamInformer::~VsParamInformer()
{
    menu->release();
    if (gQuickInformer == this)
        gQuickInformer = nullptr;
}

VsParamInformer* VsParamInformer::retainShared()
{
    if (gQuickInformer)
        gQuickInformer->incRef();
    else
        gQuickInformer = new VsParamInformer;
    return gQuickInformer;
}

int32_t VsParamInformer::getReadCount() { return gQuickInformerReads; }
