#include "framework/editor/gfoldertitleview.h"

#include "framework/core/utranslator.h"
#include "framework/editor/gfolderviewer.h"
#include "framework/editor/gtree.h"
#include "framework/gui/views/udrawport.h"
#include "framework/gui/views/uscheme.h"

GFolderTitleView::GFolderTitleView(const FTypes::Rect& frame, GFolderViewer* viewer)
    : UView(frame)
    , folderViewer(viewer)
{
    resetBounds();
    if (folderViewer) {
        folderViewer->incRef();
        folderViewer->addDependent(this);
        updateTitle();
    }
}

GFolderTitleView::GFolderTitleView(const GFolderTitleView& other)
    : UView(other)
    , folderViewer(other.folderViewer)
{
    if (folderViewer) {
        folderViewer->incRef();
        folderViewer->addDependent(this);
    }
}

GFolderTitleView::~GFolderTitleView()
{
    if (folderViewer) {
        folderViewer->removeDependent(this);
        folderViewer->decRef();
        folderViewer = nullptr;
    }
}

void GFolderTitleView::resetBounds()
{
    bounds = URect(2, 2, frame.getWidth() - 1, frame.getHeight() - 2);
}

void GFolderTitleView::updateTitle()
{
    GTreeViewer* treeViewer = folderViewer ? folderViewer->getTreeViewer() : nullptr;
    GTreeEntry* folder = treeViewer ? treeViewer->getCurrentFolder() : nullptr;
    GTree* tree = treeViewer ? treeViewer->getTree() : nullptr;
    if (!folder || !tree)
        return;
    FString path;
    if (tree->getPath(folder, path, '\\', nullptr)) {
        setName(path.text());
        redrawRect(FTypes::Rect(50, 0, getWidth(), getHeight()));
    }
}

void GFolderTitleView::update(CmObject* sender, int32_t message)
{
    if (sender && sender == folderViewer && message != kDestroyed)
        updateTitle();
}

void GFolderTitleView::getTitleText(FTypes::String& out) const
{
    out = translateLiteral("Viewing: ");
    out.append(getName());
}

bool GFolderTitleView::drawBackground(const FTypes::Rect&)
{
    UScheme* scheme = getScheme();
    if (!scheme)
        return true;
    UDrawPort port(this);
    port.useContentCoordinates();
    scheme->drawFrame(port, FTypes::Rect(1, 1, getWidth(), getHeight() - 1), false);
    return true;
}

bool GFolderTitleView::draw(const FTypes::Rect& update)
{
    UDrawPort port(this);
    if (UBrush* brush = getBackground()) {
        port.setBrush(*brush);
        port.fillRect(update);
    }
    UScheme* scheme = getScheme();
    FTypes::Rect text = getClientRect();
    if (scheme) {
        text.left += scheme->getMetric(0);
        UFont font(scheme->getFont(1));
        font.setColor(UColor(0));
        port.setFont(font);
    }
    FTypes::String line;
    getTitleText(line);
    port.drawStringInRect(line.text(), text, UDrawDevice::kAlignLeft, 0);
    return UView::draw(update);
}
