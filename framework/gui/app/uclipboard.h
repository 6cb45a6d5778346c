#pragma once
#include "framework/gui/app/udatapackage.h"

// The process's clipboard: the objects that Cut and Copy put in and Paste
// takes out. Each object with a text form also puts that text on the
// system clipboard, so that other programs can paste it; text copied in
// other programs does not come back through here. Main thread.
class UClipboard : public UDataPackage
{
public:
    UClipboard() = default;
    UClipboard(const UClipboard& other) = default;

    // Empties the system clipboard, then the package.
    void removeAll() override;
    // The object's text (when it has one) replaces the system clipboard's;
    // the object joins the package in every case.
    bool add(CmObject* object) override;

    CM_DECLARE_CLASS(UClipboard, UDataPackage)
};

// The process's clipboard package.
extern UDataPackage* gClipboard;
