/*
 * Connects a text viewer to a stream and gives it open and save commands. createControl builds the
 * viewer when a template asks for it; the two command values call update, which runs openFile or
 * saveFile. The stream is the shared state: the controller holds one reference, setStream swaps it
 * for viewer and title together, and saveFile copies it out from the start. The window is looked
 * up whenever a title is set, so no pointer to it is kept.
 */
#include "framework/gui/app/utexteditcontroller.h"

#include "framework/base/cmtlinkedlist.h"
#include "framework/core/fmessage.h"
#include "framework/core/utranslator.h"
#include "framework/files/ffilestream.h"
#include "framework/files/ffilesystem.h"
#include "framework/files/ffiletype.h"
#include "framework/files/fnativefilesystem.h"
#include "framework/files/fnpath.h"
#include "framework/files/fsavefile.h"
#include "framework/gui/app/udesktop.h"
#include "framework/gui/lists/utexteditor.h"
#include "framework/gui/lists/utextstreamviewer.h"
#include "framework/gui/values/uvalue.h"
#include "framework/gui/views/uscrollview.h"
#include "framework/gui/views/uwindow.h"

#include <cstring>

namespace {

// Installed through setNodeAccess. Without the name function createControl builds nothing; without
// the rect function it uses a default URect.
UTextEditController::NodeName gTextEditNodeName = nullptr;
UTextEditController::NodeRect gTextEditNodeRect = nullptr;

constexpr uint64_t kTextEditScrollStyle = 147;
constexpr int32_t kTextEditCopyBlock = 1024;

} // namespace

void UTextEditController::setNodeAccess(NodeName name, NodeRect rect)
{
    gTextEditNodeName = name;
    gTextEditNodeRect = rect;
}

UTextEditController::UTextEditController(FStream* s)
    : stream(s)
{
    if (stream)
        stream->incRef();
    // The types are borrowed, the built-in one among them, so the list must not release them.
    fileTypes.ownership = CmContainer::kNotOwned;
    fileTypes.append(const_cast<FFileType*>(&getTextEditorFileType()));
    values.addBoolValue(this, kOpenFile, "openFile");
    values.addBoolValue(this, kSaveFile, "saveFile");
}

UTextEditController::~UTextEditController()
{
    // The values are detached first, so that none of them reports to a controller being destroyed.
    for (int32_t i = 0; i < values.getCount(); ++i)
        if (auto* v = cmCast<UValue>(values.getValueAt(i)))
            v->setTarget(nullptr, v->getTag(), false);
    if (stream)
        stream->release();
}

void UTextEditController::addFileType(const FFileType* type)
{
    if (type)
        fileTypes.append(const_cast<FFileType*>(type));
}

UView* UTextEditController::createControl(FViewNode* node, CmObject*)
{
    const char* name = gTextEditNodeName ? gTextEditNodeName(node) : nullptr;
    if (!name || std::strcmp(name, "editView") != 0)
        return nullptr;
    // The viewer's frame starts at 0, 0 inside the scroll view: a node rect of 20, 30, 220, 130
    // gives it 0, 0, 200, 100.
    const URect r = gTextEditNodeRect ? gTextEditNodeRect(node) : URect();
    viewer = new UTextStreamViewer(URect(0, 0, r.getWidth(), r.getHeight()), stream);
    // The scroll view takes the viewer over.
    return new UScrollView(r, kTextEditScrollStyle, viewer);
}

void UTextEditController::setTitle(const char* text)
{
    UWindow* window = gDesktop ? gDesktop->findWindowByController(this) : nullptr;
    if (!window)
        return;
    if (text) {
        window->setName(text);
        return;
    }
    auto* file = cmCast<FFileStream>(stream);
    if (file && file->getPath()) {
        window->setName(file->getPath()->getName());
        return;
    }
    window->setName(translateLiteral("Untitled"));
}

void UTextEditController::setStream(FStream* s)
{
    // The new stream is retained before the old one goes; if both are the same object, the reverse
    // order could destroy it.
    if (s)
        s->incRef();
    if (stream)
        stream->release();
    stream = s;
    if (viewer)
        viewer->setStream(stream);
    setTitle(nullptr);
}

int32_t UTextEditController::receiveMessage(FMessage* message)
{
    if (message && message->isName("Before Open")) {
        setTitle(nullptr);
        return 1;
    }
    return 0;
}

void UTextEditController::update(CmObject* sender, int32_t message)
{
    auto* value = cmCast<UValue>(sender);
    // A destroyed value is not asked for its state, and a value at 0 or below is no command.
    if (!value || message == kDestroyed || value->getValue() <= 0)
        return;
    if (value->getTag() == kOpenFile)
        openFile();
    else if (value->getTag() == kSaveFile)
        saveFile();
}

void UTextEditController::openFile()
{
    if (!gFileSystem)
        return;
    CmTLinkedList<FFileType*> types;
    for (CmLinkedListIterator it(fileTypes); !it.isDone();)
        types.append(static_cast<FFileType*>(it.next()));
    FPath* path = gFileSystem->chooseFile(translateLiteral("Open File"), types.getCount() ? &types : nullptr, 0,
                                          nullptr);
    if (!path)
        return;
    // Refused without blocking unless it is a regular file.
    if (FStream* opened = gFileSystem->openRead(path, kFileOpenRead)) {
        setStream(opened);
        // setStream took its own reference, so the one from openRead is dropped.
        opened->release();
    }
    path->release();
}

void UTextEditController::saveFile()
{
    if (!stream || !gFileSystem)
        return;
    CmTLinkedList<FFileType*> types;
    for (CmLinkedListIterator it(fileTypes); !it.isDone();)
        types.append(static_cast<FFileType*>(it.next()));
    FPath* path = gFileSystem->chooseSaveFile(translateLiteral("Save File"), types.getCount() ? &types : nullptr, 0,
                                              nullptr);
    if (!path)
        return;
    auto* native = cmCast<FNPath>(path);
    const FTypes::String target = native ? native->getNativePath() : FTypes::String();
    FNPath* temp = nullptr;
    if (FFileStream* out = target.isEmpty() ? nullptr : openSaveStream(target.text(), temp)) {
        // A new file beside the old one, renamed over it only when every byte arrived.
        bool ok = stream->seek(0, kSeekSet) == 0;
        char block[kTextEditCopyBlock];
        // With full reads, 2500 bytes come as 1024, 1024 and 452; the next read returns 0 and ends
        // the loop with ok still true. A negative read or a short write makes it false.
        while (ok) {
            const int64_t n = stream->readRaw(block, kTextEditCopyBlock);
            if (n < 0)
                ok = false;
            if (n <= 0)
                break;
            ok = out->writeRaw(block, n) == n;
        }
        finishSaveStream(out, temp, target.text(), ok);
    }
    setTitle(path->getName());
    path->release();
}
