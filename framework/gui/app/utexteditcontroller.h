#pragma once
#include "framework/base/cmlinkedlist.h"
#include "framework/base/urect.h"
#include "framework/core/fcontroller.h"
#include "framework/gui/values/uvaluecontainer.h"

class FFileType;
class FStream;
class UTextStreamViewer;

// Shows a text file in a stream viewer (the view of the node "editView")
// and offers Open and Save through the file dialogs. Main thread.
class UTextEditController : public FController
{
    CM_DECLARE_IDENTITY(UTextEditController, FController)
public:
    enum : int32_t { kOpenFile = 0, kSaveFile = 1 };
    using NodeName = const char* (*)(FViewNode* node);
    using NodeRect = URect (*)(FViewNode* node);

    explicit UTextEditController(FStream* stream = nullptr);
    UTextEditController(const UTextEditController&) = delete;
    ~UTextEditController() override;

    // Replaces the stream, shows it and takes its name as title.
    void setStream(FStream* stream);
    FStream* getStream() const { return stream; }
    // Not owned.
    void addFileType(const FFileType* type);
    // The window's title: the text, else the stream's file name, else "Untitled".
    void setTitle(const char* text);
    UTextStreamViewer* getViewer() const { return viewer; }

    CmObject* findValue(const char* name) override { return values.findValue(name); }
    UTextEditController* clone() const override { return nullptr; }
    UView* createControl(FViewNode* node, CmObject* description) override;
    void update(CmObject* sender, int32_t message) override;
    int32_t receiveMessage(FMessage* message) override;
    UValueContainer& getValues() { return values; }

    // How the skin builder, above this layer, tells a node's name and rectangle.
    static void setNodeAccess(NodeName name, NodeRect rect);

private:
    void openFile();
    void saveFile();

    UValueContainer values;
    FStream* stream = nullptr;
    UTextStreamViewer* viewer = nullptr;
    CmLinkedList fileTypes;
};
