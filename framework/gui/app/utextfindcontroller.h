#pragma once
#include "framework/core/fcontroller.h"
#include "framework/base/fstring.h"
#include "framework/gui/values/uvaluecontainer.h"

class CmLinkedList;
class UWindow;

// What the find dialog searches: a text model with its view. A model
// without a view cannot be searched.
class UTextFindModel : public CmObject
{
public:
    virtual bool hasView() const = 0;
    // The view's selected text; false when it produced none.
    virtual bool getSelectedText(FTypes::String& out) = 0;
    // Options: 1 match case, 2 whole words. True when found.
    virtual bool findNext(const char* text, int32_t options) = 0;
    // What "ModelCompare" names when it asks for this model.
    virtual CmObject* getSubject() { return this; }
};

class UTextEditorBuffer;

// A text editor buffer searched through the view that shows it.
class UTextEditorFindModel : public UTextFindModel
{
public:
    explicit UTextEditorFindModel(UTextEditorBuffer* buffer);
    UTextEditorFindModel(const UTextEditorFindModel&) = delete;
    ~UTextEditorFindModel() override;

    bool hasView() const override;
    // An empty selection counts as no text.
    bool getSelectedText(FTypes::String& out) override;
    bool findNext(const char* text, int32_t options) override;
    CmObject* getSubject() override;
    UTextEditorBuffer* getBuffer() const { return buffer; }

private:
    UTextEditorBuffer* buffer;
};

// The controller of the find dialog (the skin template "FindTextDialog"):
// it searches one text model and keeps the recent searches, most recent
// first, in the settings section of its name, written when the dialog is
// closed with its "close" button. Main thread.
class UTextFindConroller : public FController
{
public:
    enum : int32_t { kFindText = 0, kMatchCase = 1, kMatchWholeWord = 2, kFindNext = 3, kClose = 4, kHistory = 5 };
    static constexpr int32_t kMaxHistory = 31;
    static constexpr int32_t kMaxSelection = 50;
    static const char* const kTemplate;

    UTextFindConroller(UTextFindModel* model, const char* name);
    // Searches the buffer through the editor view that shows it.
    UTextFindConroller(UTextEditorBuffer* buffer, const char* name);
    UTextFindConroller(const UTextFindConroller&) = delete;
    ~UTextFindConroller() override;

    // Builds the template (the given one, else "FindTextDialog") into a window
    // of its own, a child of the parent; null when it cannot be built.
    UWindow* openDialog(UWindow* parent, const char* templateName = nullptr);

    CmObject* findValue(const char* name) override { return values.findValue(name); }
    UTextFindConroller* clone() const override { return nullptr; }
    void update(CmObject* sender, int32_t message) override;
    int32_t receiveMessage(FMessage* message) override;

    UValueContainer& getValues() { return values; }
    CmLinkedList* getHistoryList() const { return history; }

private:
    void search(bool fromField);
    void close();

    UValueContainer values;
    UTextFindModel* model = nullptr;
    FString name;
    CmLinkedList* history = nullptr;
    bool quiet = true;
};
