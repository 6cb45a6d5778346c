#include "framework/editor/gdocument.h"

#include "framework/core/utranslator.h"
#include "framework/files/fnpath.h"

CM_IMPLEMENT_CLASS(GDocument, CmObject)

GDocument::GDocument(const GDocument& other)
    : CmObject(other)
{
    setPath(other.path);
}

GDocument::~GDocument()
{
    if (path)
        path->release();
}

void GDocument::setPath(const FPath* newPath)
{
    FNPath* copy = newPath ? new FNPath(*newPath) : nullptr;
    if (path)
        path->release();
    path = copy;
}

void GDocument::getDefaultPath(FNPath& out) const
{
    out.setName(translateLiteral("Untitled"));
}
