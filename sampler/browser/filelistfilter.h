#pragma once
#include "framework/gui/app/uconverter.h"

// Writes the browser's selected files and folders as a file list (the drag
// package's file-list kind), so that a drag out of the browser reaches other
// programs as those files. Selections without a file or folder on disk are
// not taken. Registered at start-up by the initializer "BrowserFileListFilter".
class BrowserFileListFilter : public UFileFilter
{
public:
    explicit BrowserFileListFilter(FStream* stream = nullptr);
    BrowserFileListFilter(const BrowserFileListFilter& other) = default;

    bool accepts(CmObject* object) const override;
    bool write(CmObject* object) override;
    bool canWrite() const override { return true; }

    CM_DECLARE_CLASS(BrowserFileListFilter, UFileFilter)
};
