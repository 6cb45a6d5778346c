/*
 * Runs the find dialog: a set of tagged values, bound by name to the template's controls, drives
 * searches in one text model. The constructor fills the values from the settings section and the
 * current selection, openDialog() builds the window, and value changes come back through update(),
 * which starts search() or close(). The quiet flag mutes update() while the code itself changes
 * values. Searches collect in the history value and reach the settings only in close().
 */
#include "framework/gui/app/utextfindcontroller.h"

#include "framework/base/cmlinkedlist.h"
#include "framework/base/cmstring.h"
#include "framework/core/fdefaults.h"
#include "framework/core/fmessage.h"
#include "framework/gui/app/ubaseview.h"
#include "framework/gui/app/ucontroller.h"
#include "framework/gui/app/udesktop.h"
#include "framework/gui/app/utemplatebuilder.h"
#include "framework/gui/controls/ucontrol.h"
#include "framework/gui/lists/utexteditor.h"
#include "framework/gui/values/ustringvalue.h"
#include "framework/gui/values/uvalue.h"
#include "framework/gui/views/uwindow.h"

#include <vector>

// The names findText, matchCase, matchWholeWord, findNext, close and history must match those the
// constructor gives its values, since findValue() looks them up by name.
const char* const UTextFindConroller::kTemplate =
    "<template name=\"FindTextDialog\" title=\"Find\" size=\"50,50,320,90\" style=\"panelstyle|rememberpos\">"
    "<font name=\"label\"><control class=\"combobox\" name=\"findText\" size=\"10,10,200,20\" menu=\"history\" "
    "style=\"border|always-notify|no-navigation\" just=\"left\"/></font>"
    "<checkbox name=\"matchCase\" title=\"Match case\" size=\"10,40,10,20\" attach=\"left\"/>"
    "<checkbox name=\"matchWholeWord\" title=\"Match whole word\" size=\"10,60,10,20\" attach=\"left\"/>"
    "<button name=\"findNext\" title=\"Find Next\" size=\"230,10,80,scheme.buttonheight\" attach=\"left\"/>"
    "<button name=\"close\" title=\"Close\" size=\"230,findNext.bottom+5,80,scheme.buttonheight\" attach=\"left\"/>"
    "</template>";

namespace {

FDefaults* findSection(const char* name)
{
    return gDefaultPool ? gDefaultPool->getDefaults(name ? name : "", 0, true) : nullptr;
}

// The focusable control whose value is the given one, deep in the view.
UControl* findControlOf(UView* view, CmObject* value)
{
    // A null value is refused, or it would match the first control that has no value.
    if (!view || !value)
        return nullptr;
    if (const auto* list = view->getSubviews())
        for (UView* v : *list) {
            // Depth first: a subview is tested, then its whole subtree, before the next sibling.
            // The view passed in is not tested itself.
            if (v->isKindOf("UControl") && static_cast<UControl*>(v)->getValue() == value)
                return static_cast<UControl*>(v);
            if (UControl* c = findControlOf(v, value))
                return c;
        }
    return nullptr;
}

} // namespace

UTextEditorFindModel::UTextEditorFindModel(UTextEditorBuffer* b)
    : buffer(b)
{
    if (buffer)
        buffer->incRef();
}

UTextEditorFindModel::~UTextEditorFindModel()
{
    if (buffer)
        buffer->release();
}

bool UTextEditorFindModel::hasView() const
{
    return buffer && buffer->getView();
}

bool UTextEditorFindModel::getSelectedText(FTypes::String& out)
{
    UTextEditorView* view = buffer ? buffer->getView() : nullptr;
    CmBuffer bytes;
    if (!view || !view->getSelectedText(bytes) || !bytes.getData() || !bytes.getData()[0])
        return false;
    out = reinterpret_cast<const char*>(bytes.getData());
    return true;
}

bool UTextEditorFindModel::findNext(const char* text, int32_t options)
{
    UTextEditorView* view = buffer ? buffer->getView() : nullptr;
    return view && view->find(text, options);
}

CmObject* UTextEditorFindModel::getSubject()
{
    // The buffer itself, not this wrapper, so that "ModelCompare" recognises the dialog by the
    // buffer it searches.
    return buffer;
}

UTextFindConroller::UTextFindConroller(UTextEditorBuffer* buffer, const char* sectionName)
    : UTextFindConroller(static_cast<UTextFindModel*>(nullptr), sectionName)
{
    // The model comes after the values so that the field starts from its selection.
    model = new UTextEditorFindModel(buffer);
    FTypes::String selected;
    // The delegated constructor ran with no model, so the field holds the last search, if there
    // was one; a short enough selection replaces it here. quiet keeps that change from starting a
    // search.
    quiet = true;
    // The limit counts one extra: 48 characters pass as 49 < 50, 49 characters do not.
    if (model->hasView() && model->getSelectedText(selected) && selected.length() + 1 < kMaxSelection)
        values.findValueByTag(kFindText)->fromString(selected.text());
    quiet = false;
}

UTextFindConroller::UTextFindConroller(UTextFindModel* findModel, const char* sectionName)
    : model(findModel)
    , name(sectionName ? sectionName : "")
{
    // This constructor adds its own reference, while the buffer one keeps the reference of the
    // model it creates; the destructor releases one either way.
    if (model)
        model->incRef();
    FDefaults* section = findSection(name.text());
    if (section)
        history = cmCast<CmLinkedList>(section->getObject("FindHistory"));
    if (!history) {
        history = new CmLinkedList;
        history->ownership = CmContainer::kTakesOver;
        if (!section || !section->setObject("FindHistory", history))
            history = nullptr;
    }
    values.addStringValue(this, kFindText, "findText");
    UValue* matchCase = values.addBoolValue(this, kMatchCase, "matchCase");
    UValue* wholeWord = values.addBoolValue(this, kMatchWholeWord, "matchWholeWord");
    values.addBoolValue(this, kFindNext, "findNext");
    values.addBoolValue(this, kClose, "close");
    auto* list = static_cast<UStringListValue*>(values.addStringListValue(this, kHistory, "history"));
    int32_t flag = 0;
    if (section && section->getInt("Match Case", flag))
        matchCase->setValue(flag ? 1 : 0);
    if (section && section->getInt("Match Whole Word", flag))
        wholeWord->setValue(flag ? 1 : 0);
    int32_t count = 0;
    // Takes at most 31 strings from the front, the most recent ones; entries of another type are
    // skipped and not counted.
    if (history)
        for (CmLinkedListIterator it(*history); !it.isDone() && count < kMaxHistory;)
            if (auto* entry = cmCast<CmString>(it.next())) {
                list->addString(entry->text());
                ++count;
            }
    // The selection when it is short, else the last search.
    FTypes::String selected;
    UValue* findText = values.findValueByTag(kFindText);
    if (model && model->hasView() && model->getSelectedText(selected) && selected.length() + 1 < kMaxSelection)
        findText->fromString(selected.text());
    else if (list->getCount() > 0)
        findText->fromString(list->getString(0));
    quiet = false;
}

UTextFindConroller::~UTextFindConroller()
{
    // If a control still holds one of these values, the value must not notify a destroyed
    // controller, so the target is cleared while the tag stays.
    for (int32_t i = 0; i < values.getCount(); ++i)
        if (auto* v = static_cast<UValue*>(values.getValueAt(i)))
            v->setTarget(nullptr, v->getTag(), false);
    if (model)
        model->release();
}

UWindow* UTextFindConroller::openDialog(UWindow* parent, const char* templateName)
{
    UTemplateBuilder* builder = UTemplateBuilder::get();
    if (!builder)
        return nullptr;
    const char* use = templateName && *templateName ? templateName : "FindTextDialog";
    UTemplateInfo info;
    // The built-in template is loaded only when no name was given and the builder has no
    // "FindTextDialog" yet, so one that is already there wins.
    if (!templateName && !builder->getTemplateInfo(use, info))
        builder->loadDescriptionText(kTemplate);
    UView* view = builder->buildTemplate(use, this);
    if (!view)
        return nullptr;
    view->setName(name.text());
    UWindow* window = nullptr;
    if (view->isKindOf("UBaseView"))
        window = static_cast<UBaseView*>(view)->setWindowMode(UBaseView::kPanel, true, true);
    // The window took the view's reference over.
    if (!window) {
        view->release();
        return nullptr;
    }
    if (parent)
        parent->addChildWindow(window);
    return window;
}

int32_t UTextFindConroller::receiveMessage(FMessage* message)
{
    if (message->isName("ModelCompare"))
        return model && message->getObject("Model") == model->getSubject() ? 1 : 0;
    if (message->isName("Windowized")) {
        auto* window = cmCast<UWindow>(message->getObject("Window"));
        if (!window)
            return 1;
        if (UControl* field = findControlOf(window, values.findValueByTag(kFindText)))
            window->setFocusView(field);
        return 1;
    }
    return 0;
}

void UTextFindConroller::update(CmObject* sender, int32_t message)
{
    auto* value = cmCast<UValue>(sender);
    if (quiet || !value || message == kDestroyed)
        return;
    // The check boxes start no search; search() reads them when it next runs.
    switch (value->getTag()) {
    case kFindText:
        search(true);
        break;
    case kFindNext:
        // The buttons act on a nonzero value only, so going back to 0 does not repeat the action.
        if (value->getValue())
            search(false);
        break;
    case kClose:
        if (value->getValue())
            close();
        break;
    default:
        break;
    }
}

void UTextFindConroller::search(bool fromField)
{
    FTypes::String text;
    values.findValueByTag(kFindText)->toString(text);
    // Without a viewed model nothing is searched and the text does not enter the history.
    if (text.isEmpty() || !model || !model->hasView())
        return;
    auto* list = static_cast<UStringListValue*>(values.findValueByTag(kHistory));
    quiet = true;
    // Moves a repeated text to the front and keeps it single: a, b, c becomes c, a, b after
    // searching c. This happens whether or not the text is found.
    int32_t at = list->indexOf(text.text());
    if (at >= 0)
        list->removeString(at);
    list->prependString(text.text());
    quiet = false;
    // Match case alone gives 1, whole word alone 2, both 3.
    int32_t options = (values.getValueOf(kMatchCase) ? 1 : 0) | (values.getValueOf(kMatchWholeWord) ? 2 : 0);
    // A hit from the field moves the focus to the Find Next button; a hit from that button leaves
    // the focus alone.
    if (model->findNext(text.text(), options) && fromField && gDesktop)
        if (UWindow* window = gDesktop->findWindowByController(this))
            if (UControl* button = findControlOf(window, values.findValueByTag(kFindNext)))
                window->setFocusView(button);
}

void UTextFindConroller::close()
{
    UWindow* window = gDesktop ? gDesktop->findWindowByController(this) : nullptr;
    if (!window)
        return;
    // values and history are still used below, so the controller must outlive this call. With no
    // window found, nothing is saved.
    window->postClose();
    // history is the list the section holds, so it is rewritten in place, with no setObject().
    if (history) {
        history->removeAll();
        auto* list = static_cast<UStringListValue*>(values.findValueByTag(kHistory));
        for (int32_t i = 0; i < list->getCount(); ++i)
            history->append(new CmString(list->getString(i)));
    }
    if (FDefaults* section = findSection(name.text())) {
        section->setInt("Match Case", values.getValueOf(kMatchCase) ? 1 : 0);
        section->setInt("Match Whole Word", values.getValueOf(kMatchWholeWord) ? 1 : 0);
    }
}
