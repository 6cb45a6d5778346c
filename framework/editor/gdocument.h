#pragma once
#include "framework/base/cmobject.h"

class FNPath;
class FPath;

// A document of an editor application. The application knows documents only
// through these operations; a program derives its own document class, which
// its application makes and reads. Reference counted.
class GDocument : public CmObject
{
    CM_DECLARE_CLASS(GDocument, CmObject)
public:
    GDocument() = default;
    GDocument(const GDocument& other);
    ~GDocument() override;

    virtual bool isModified() const { return false; }
    // After opening: false makes the application drop the document.
    virtual bool prepare() { return true; }
    virtual void show() {}
    // Null when the document was never saved. Not counted.
    virtual FNPath* getPath() const { return path; }
    // A copy of the path is kept; null clears it.
    virtual void setPath(const FPath* newPath);
    // Where a document that has never been saved is offered to go.
    virtual void getDefaultPath(FNPath& out) const;
    virtual void markSaved() {}
    // After Revert replaced it.
    virtual void close() {}

private:
    FNPath* path = nullptr;
};
