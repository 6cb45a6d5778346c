/*
 * Supplies a controller, its values, a custom view and a table source that tests can place behind
 * the toolkit's bridge. The controller finds values by name and creates views on request; a value
 * reports its own changes back to the controllers linked to it, or to the dependents registry when
 * there are none. Public switches turn optional interfaces and answers on or off, and public
 * counters and lists are read by the test afterwards. The objects delete themselves on their last
 * release, so they belong on the heap wherever references are given back.
 */
#pragma once
#include "framework/core/fdependencies.h"
#include "framework/core/fhostclasses.h"
#include "framework/core/funknown.h"
#include "framework/core/ivalue.h"
#include "framework/gui/lists/umatrixvalue.h"
#include "sampler/pluginui/ihostview.h"
#include "sampler/pluginui/iplugcontroller.h"
#include "sampler/pluginui/iplugview.h"
#include "sampler/pluginui/uplugviewdescriptions.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <vector>

// A small component of the kind loaded at run time: it knows the toolkit
// only through the interfaces and their ids. Every object counts its own
// references and records what the bridge asks of it.
namespace plugtest {

// The host classes published, as the application object does when it is
// built; a test program may have built none.
inline void ensureHostClasses(const FUID& probe)
{
    // Creating an object of the probed class shows whether the registrations have run. The object
    // is released at once, and the registrations run only when nothing could be made, so they are
    // not repeated.
    if (FUnknown* made = FHostClasses::createInstance(probe))
        made->release();
    else
        runStartupRegistrations();
}

// The counting and the query of a component object answering the ids given.
class Counted
{
public:
    virtual ~Counted() = default;
    // The creator holds the first reference. The count is a plain integer, so the objects are
    // meant for use on one thread.
    int32_t refs = 1;
};

// Written into each class because the pure methods of its interfaces need an override there; one
// pair serves all bases. The count is copied to a local first, since the member is gone after the
// delete.
#define PLUGTEST_COUNTING                                                                                            \
    int32_t addRef() override { return ++refs; }                                                                   \
    int32_t release() override                                                                                     \
    {                                                                                                              \
        const int32_t left = --refs;                                                                               \
        if (left == 0)                                                                                             \
            delete this;                                                                                           \
        return left;                                                                                               \
    }

// One value of the component: a number in a range, told to the toolkit
// through its controller list (link) or the dependents registry.
class TestValue : public IValue, public IPlugValueLink, public IPlugValueFlags, public Counted
{
public:
    // The range is only stored: no setter clamps the value to it.
    TestValue(int32_t value, int32_t minimum, int32_t maximum)
        : value(value)
        , minimum(minimum)
        , maximum(maximum)
    {
    }

    // Each interface is a base with its own place in the object, so the untyped pointer must come
    // from the cast that matches the id. With extended off, the value still answers as IParameter
    // but no longer as IValue.
    int32_t queryInterface(const FUID& iid, void** obj) override
    {
        if (iid == FUnknown::iid || iid == IParameter::iid || (extended && iid == IValue::iid)) {
            addRef();
            *obj = static_cast<IValue*>(this);
            return kResultOk;
        }
        // With linkable off, a caller gets no interface for adding a controller through this
        // query, which leaves the dependents registry as the way to hear of changes.
        if (linkable && iid == IPlugValueLink::iid) {
            addRef();
            *obj = static_cast<IPlugValueLink*>(this);
            return kResultOk;
        }
        if (iid == IPlugValueFlags::iid) {
            addRef();
            *obj = static_cast<IPlugValueFlags*>(this);
            return kResultOk;
        }
        *obj = nullptr;
        return kNoInterface;
    }
    int32_t addRef() override { return ++refs; }
    int32_t release() override
    {
        const int32_t left = --refs;
        if (left == 0)
            delete this;
        return left;
    }

    // The component changes its own value and tells whoever listens.
    void change(int32_t v)
    {
        // Stored before anyone is told, so that a listener reading the value back gets the new
        // one.
        value = v;
        // Walks the live list, so a controller must not link or unlink itself from within
        // valueChanged.
        for (IPlugController* c : controllers)
            c->valueChanged(this, 0);
        // The registry is used only when no controller is linked; a linked controller therefore
        // doesn't hear of one change by both ways.
        if (controllers.empty())
            getPlugDependencies()->triggerUpdates(static_cast<IValue*>(this), 1);
    }

    int32_t addController(IPlugController* c) override
    {
        // Kept as a bare pointer without a reference, so a controller has to unlink itself before
        // it goes. Adding it twice gets it told twice.
        controllers.push_back(c);
        return kResultOk;
    }
    int32_t removeController(IPlugController* c) override
    {
        // Drops every entry of this controller; one that was not linked changes nothing.
        controllers.erase(std::remove(controllers.begin(), controllers.end(), c), controllers.end());
        return kResultOk;
    }

    // Flag 1 mirrors notifying, which enableNotify switches.
    int32_t getValueFlags() override { return notifying ? 1 : 0; }
    bool hasValueFlag(int32_t flag) override { return flag == 1 && notifying; }
    int32_t setValueFlag(int32_t flag, bool state) override
    {
        // Only recorded: the flags reported above stay as they were.
        flagCalls.push_back({ flag, state });
        return kResultOk;
    }

    void toText(char text128[128]) const override { std::snprintf(text128, 128, "%d units", value); }
    // Reads the leading number, so the text "12 units" made by toText comes back as 12; null text
    // counts as 0. It goes through the two-argument setter and so appears in sets.
    void fromString(const char* text) override { setValueNotify(std::atoi(text ? text : "0"), true); }
    int32_t getValue() const override { return value; }
    void setValueNotify(int32_t v) override
    {
        // The one-argument form is counted apart from sets, which lets a test tell which of the
        // two setters was called.
        ++plainSets;
        value = v;
    }
    int32_t getMin() const override { return minimum; }
    int32_t getMax() const override { return maximum; }
    int32_t setPlugTarget(FUnknown*, int32_t) override { return kResultFalse; }
    int32_t getValueType() const override { return 1; }
    int32_t getTag() const override { return 0; }
    void enableNotify(bool on) override { notifying = on; }
    void setEnabled(bool) override {}
    bool isEnabled() const override { return true; }
    void edit(bool begin) override
    {
        editing = begin;
        edits.push_back(begin);
    }
    bool isEditing() const override { return editing; }
    // Called without a buffer, it reports the room needed including the end mark: 42 gives "42
    // units", so 9. A smaller buffer gets a cut text that is still terminated; a size of 5 yields
    // "42 u". Without a size the whole text is copied.
    void toCString(char* text, int32_t* size) const override
    {
        char own[128];
        toText(own);
        const int32_t need = int32_t(std::strlen(own)) + 1;
        if (!text) {
            if (size)
                *size = need;
            return;
        }
        if (size && *size < need) {
            std::memcpy(text, own, size_t(*size - 1));
            text[*size - 1] = 0;
            return;
        }
        std::memcpy(text, own, size_t(need));
    }
    // Leaves no trace in sets or plainSets, unlike fromString.
    void fromStringSilently(const char* text, bool) override { value = std::atoi(text ? text : "0"); }
    // The notify wish is recorded and not acted on: no controller is told. Only change() sends
    // notifications.
    void setValueNotify(int32_t v, bool notify) override
    {
        sets.push_back({ v, notify });
        value = v;
    }
    using IParameter::setValueNotify;
    void setMin(int32_t m) override { minimum = m; }
    void setMax(int32_t m) override { maximum = m; }
    float getValueFloat() const override { return float(value); }
    // The fraction is cut off, so 2.9 is stored as 2.
    void setValueFloat(float v, bool notify) override { setValueNotify(int32_t(v), notify); }
    float getMinFloat() const override { return float(minimum); }
    float getMaxFloat() const override { return float(maximum); }
    void setMinFloat(float m) override { minimum = int32_t(m); }
    void setMaxFloat(float m) override { maximum = int32_t(m); }
    float getNormalized() const override
    {
        // An empty or reversed range gives 0 instead of a division by zero. In a range of 0 to
        // 100, the value 25 gives 0.25.
        return maximum > minimum ? float(value - minimum) / float(maximum - minimum) : 0.0f;
    }
    void setNormalizedNotify(float position, bool notify) override
    {
        // Adding a half before the cut rounds to the nearest step: in a range of 0 to 10, the
        // position 0.26 gives 2.6, then 3.1, and is stored as 3.
        setValueNotify(minimum + int32_t(position * float(maximum - minimum) + 0.5f), notify);
    }

    int32_t value;
    int32_t minimum;
    int32_t maximum;
    bool extended = true;  // answers the extended value id
    // Read at query time only; switching it off later doesn't unlink controllers already in the
    // list.
    bool linkable = true;  // keeps its own controller list
    bool notifying = true;
    bool editing = false;
    int32_t plainSets = 0;
    std::vector<std::pair<int32_t, bool>> sets;
    std::vector<bool> edits;
    std::vector<std::pair<int32_t, bool>> flagCalls;
    std::vector<IPlugController*> controllers;
};

// A view of the component's own: records what its host tells it.
class TestPlugView : public IPlugView2, public Counted
{
public:
    // With second off, the view answers only as IPlugView, like a component that lacks the newer
    // interface.
    explicit TestPlugView(ViewRect size = ViewRect { 0, 0, 100, 50 }, bool second = true)
        : size(size)
        , second(second)
    {
    }
    // Gives back the reference taken by setFrame, if a frame is still set.
    ~TestPlugView() override
    {
        if (frame)
            frame->release();
    }

    int32_t queryInterface(const FUID& iid, void** obj) override
    {
        if (iid == FUnknown::iid || iid == IPlugView::iid || (second && iid == IPlugView2::iid)) {
            addRef();
            *obj = static_cast<IPlugView2*>(this);
            return kResultOk;
        }
        *obj = nullptr;
        return kNoInterface;
    }
    PLUGTEST_COUNTING

    int32_t attachToWindow(void* window) override
    {
        ++attaches;
        attachedTo = window;
        return kResultOk;
    }
    int32_t detachFromWindow() override
    {
        ++detaches;
        return kResultOk;
    }
    int32_t idle() override
    {
        ++idles;
        return kResultOk;
    }
    int32_t wheel(float distance) override
    {
        wheels.push_back(distance);
        // Set by the test to decide whether the view takes the wheel; the distance is recorded
        // either way.
        return wheelAnswer;
    }
    int32_t keyDown(int8_t character, uint8_t, uint8_t) override
    {
        keys.push_back(character);
        return kResultOk;
    }
    // Records the new rectangle but leaves size alone, so getSize goes on reporting the size given
    // at construction. A null rectangle is accepted and not recorded.
    int32_t sizeChanged(const ViewRect* rect) override
    {
        if (rect)
            sized.push_back(*rect);
        return kResultOk;
    }
    int32_t focusChanged(bool state) override
    {
        focus.push_back(state);
        return kResultOk;
    }
    int32_t getSize(ViewRect* rect) override
    {
        ++sizeQueries;
        *rect = size;
        return kResultOk;
    }
    int32_t setFrame(IPlugFrame* f) override
    {
        // The new frame is referenced before the old one is released, so setting the same frame
        // again can't destroy it in between. Null just lets the old frame go.
        if (f)
            f->addRef();
        if (frame)
            frame->release();
        frame = f;
        return kResultOk;
    }
    int32_t keyUp(int8_t, uint8_t, uint8_t) override { return kResultOk; }

    ViewRect size;
    bool second;
    IPlugFrame* frame = nullptr;
    void* attachedTo = nullptr;
    int32_t attaches = 0;
    int32_t detaches = 0;
    int32_t idles = 0;
    int32_t sizeQueries = 0;
    int32_t wheelAnswer = kResultOk;
    std::vector<float> wheels;
    std::vector<int8_t> keys;
    std::vector<ViewRect> sized;
    std::vector<bool> focus;
};

// The component's controller: values by name, commands, conditions and
// custom views. The optional interfaces it answers are switched by flags.
class TestController : public IPlugController,
                       public ICommandHandler,
                       public IConditionHandler,
                       public IPlugViewFactory2,
                       public IPlugSubControllers,
                       public Counted
{
public:
    ~TestController() override
    {
        // Gives back the references taken over by add; a value that someone else still holds lives
        // on.
        for (auto& v : values)
            v.second->release();
    }

    int32_t queryInterface(const FUID& iid, void** obj) override
    {
        // Stays null for an unknown id or an interface switched off, and is written out in that
        // case too, so the caller doesn't keep a stale pointer.
        void* face = nullptr;
        if (iid == FUnknown::iid || iid == IPlugController::iid)
            face = static_cast<IPlugController*>(this);
        else if (commands && iid == ICommandHandler::iid)
            face = static_cast<ICommandHandler*>(this);
        else if (conditions && iid == IConditionHandler::iid)
            face = static_cast<IConditionHandler*>(this);
        else if (views && iid == IPlugViewFactory2::iid)
            face = static_cast<IPlugViewFactory2*>(this);
        else if (subControllers && iid == IPlugSubControllers::iid)
            face = static_cast<IPlugSubControllers*>(this);
        *obj = face;
        if (!face)
            return kNoInterface;
        // One count is shared by all the interfaces, so it doesn't matter through which of them
        // the object is released.
        addRef();
        return kResultOk;
    }
    int32_t addRef() override { return ++refs; }
    int32_t release() override
    {
        const int32_t left = --refs;
        if (left == 0)
            delete this;
        return left;
    }

    // Takes over the reference.
    TestValue* add(const char* name, TestValue* value)
    {
        // The pointer returned is the same one and carries no further reference; it is there for
        // the test to go on using.
        values[name] = value;
        return value;
    }

    // The value is handed out without a new reference, so the caller must not release it for this
    // call alone. A null name is looked up as an empty one, and misses are counted as lookups too.
    int32_t getValue(const char* name, IValue** value) override
    {
        ++lookups;
        auto it = values.find(name ? name : "");
        *value = it == values.end() ? nullptr : static_cast<IValue*>(it->second);
        return *value ? kResultOk : kResultFalse;
    }
    int32_t valueChanged(IValue*, int32_t) override { return kResultOk; }

    int32_t interpretCommand(const char* category, const char* name, bool checkOnly) override
    {
        // Kept as "category/name", with a question mark added when the caller only checks:
        // "Edit/Undo?" is a check and "Edit/Undo" the command itself. Both get the same answer.
        asked.push_back(std::string(category) + "/" + name + (checkOnly ? "?" : ""));
        return commandAnswer;
    }
    int32_t testCondition(const char* term) override
    {
        return term && std::strcmp(term, "hasFilter") == 0 ? kResultOk : kResultFalse;
    }
    int32_t createPlugView(const char* name, const ViewRect* rect, FUnknown** object) override
    {
        // The object parameter works both ways: on entry it may carry the view node, on return it
        // holds the view. The node therefore has to be read before anything is written there, and
        // whatever is passed in must really be an IViewNode.
        if (auto* node = static_cast<IViewNode*>(*object)) {
            nodeTitle = node->getTitle();
            const char* colour = node->getAttribute("colour");
            nodeColour = colour ? colour : "";
            // Asks for the same attribute as a number; the fallback of -7 can be told from the
            // field's initial 0.
            nodeNumber = node->getAttributeInt("colour", -7);
        }
        if (!name || std::strcmp(name, "scope") != 0 || !rect) {
            *object = nullptr;
            return kResultFalse;
        }
        // The view gets the size of the rectangle but starts at the origin: 10, 20, 110, 70
        // becomes 0, 0, 100, 50. Its first reference goes to the caller, so made is valid only as
        // long as the caller keeps the view.
        made = new TestPlugView(ViewRect { 0, 0, rect->right - rect->left, rect->bottom - rect->top });
        *object = static_cast<IPlugView2*>(made);
        return kResultOk;
    }
    // Knows the one name "inner", and only while a test has set that controller. Like getValue, it
    // adds no reference.
    int32_t getSubController(const char* name, FUnknown** controller) override
    {
        *controller = name && std::strcmp(name, "inner") == 0 && inner ? static_cast<IPlugController*>(inner) : nullptr;
        return *controller ? kResultOk : kResultFalse;
    }

    std::map<std::string, TestValue*> values;
    bool commands = true;
    bool conditions = true;
    bool views = true;
    bool subControllers = true;
    TestController* inner = nullptr; // borrowed
    int32_t commandAnswer = kResultOk;
    int32_t lookups = 0;
    std::vector<std::string> asked;
    std::string nodeTitle;
    std::string nodeColour;
    int32_t nodeNumber = 0;
    TestPlugView* made = nullptr; // borrowed
};

// The rows of a table the component fills: a name and a check flag per row.
class TestMatrixSource : public IMatrixSource, public Counted
{
public:
    // Answers the base id alone; the source itself is passed by its typed pointer.
    int32_t queryInterface(const FUID& iid, void** obj) override
    {
        if (iid == FUnknown::iid) {
            addRef();
            *obj = static_cast<FUnknown*>(this);
            return kResultOk;
        }
        *obj = nullptr;
        return kNoInterface;
    }
    PLUGTEST_COUNTING

    int32_t getCellText(int32_t row, const char* column, const char*& text) override
    {
        if (row < 0 || row >= int32_t(names.size()) || std::strcmp(column, "name") != 0)
            return kResultFalse;
        // Points into the stored string, so the text is good only until that name or the list of
        // names changes.
        text = names[size_t(row)].c_str();
        return kResultOk;
    }
    int32_t setCellText(int32_t row, const char* column, const char* text) override
    {
        if (row < 0 || row >= int32_t(names.size()) || std::strcmp(column, "name") != 0)
            return kResultFalse;
        names[size_t(row)] = text ? text : "";
        return kResultOk;
    }
    int32_t getCellCheck(int32_t row, const char*, uint8_t& flag) override
    {
        // Bounded by checks and not by names, so a row can have a name and no flag. The column is
        // ignored here, whereas the text methods accept only "name".
        if (row < 0 || row >= int32_t(checks.size()))
            return kResultFalse;
        flag = checks[size_t(row)];
        return kResultOk;
    }
    int32_t setCellCheck(int32_t row, const char*, uint8_t flag) override
    {
        // Counted before the checks below, so refused attempts show up as well.
        ++checkWrites;
        // A refused write is answered with kResultFailed, while a read outside the rows gives
        // kResultFalse.
        if (refuseWrites || row < 0 || row >= int32_t(checks.size()))
            return kResultFailed;
        checks[size_t(row)] = flag;
        return kResultOk;
    }

    std::vector<std::string> names;
    std::vector<uint8_t> checks;
    bool refuseWrites = false;
    int32_t checkWrites = 0;
};

} // namespace plugtest
