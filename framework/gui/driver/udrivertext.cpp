// Text fields of the event scripts.
#include "framework/gui/driver/udrivertext.h"

#include "framework/core/fmessage.h"
#include "framework/gui/driver/udriver.h"
#include "framework/gui/lists/utextdisplay.h"
#include "framework/gui/lists/utextedit.h"
#include "framework/gui/values/uintvalue.h"
#include "framework/gui/values/ustringvalue.h"
#include "framework/gui/views/uwindow.h"
#include "framework/gui/views/uwindowservices.h"
#include "platform/ui/ui.h"

#include <cstdlib>
#include <map>

namespace {

// An integer value that sends its edit messages.
class UDriverTextIntValue : public UIntValue
{
public:
    // Serves the kinds "int" and "display". The edit messages switched on here arrive in
    // UDriverTextTarget::receiveMessage(), while changes of the value arrive in update().
    UDriverTextIntValue()
        : UIntValue(0, 1000)
    {
        setFlag(kEditMessages, true);
        setEditBracket(true);
    }
};

// Logs what a field's value tells its target; a password's text never.
class UDriverTextTarget : public CmObject
{
public:
    UDriverTextTarget(const std::string& name, const std::string& kind, UDriverLog& log)
        : name(name)
        , kind(kind)
        , log(&log)
    {
    }
    // Only kChanged from a UValue is logged. The kind picks the form: "password" and "text" have
    // their own, and both "int" and "display" fall to the last branch, which adds the tick count.
    void update(CmObject* sender, int32_t message) override
    {
        auto* v = cmCast<UValue>(sender);
        if (message != kChanged || !v)
            return;
        if (kind == "password") {
            log->line("password " + name + " changed");
        } else if (kind == "text") {
            FTypes::String text;
            v->toString(text);
            log->line("text " + name + " " + text.text());
        } else {
            log->line("value " + name + " " + std::to_string(v->getValue()) + " at "
                      + std::to_string(platform::ui::backend().getTicks()));
        }
    }
    int32_t receiveMessage(FMessage* message) override
    {
        log->line("message " + name + " " + message->getName());
        return 1;
    }

private:
    std::string name;
    std::string kind;
    UDriverLog* log;
};

// Holds one reference each to field, value and target, which end() releases. Copying an entry adds
// no references, so only the copy in the map may be released.
struct UDriverTextEntry
{
    UTextDisplay* field = nullptr;
    UValue* value = nullptr;
    UDriverTextTarget* target = nullptr;
    // Kept because the entry doesn't store the kind, and fieldstate must know when to mask the
    // text.
    bool password = false;
};

std::map<std::string, UDriverTextEntry>& driverTextFields()
{
    static std::map<std::string, UDriverTextEntry> fields;
    return fields;
}

} // namespace

// Has to name the same commands as runCommand(), which takes whatever is neither "field" nor
// "fieldfocus" for "fieldstate".
bool UDriverText::isCommand(const std::string& command)
{
    return command == "field" || command == "fieldstate" || command == "fieldfocus";
}

// Returns false with error set on failure. "field" checks all its arguments before it creates
// anything, so a failed line leaves no object behind and the map unchanged. The window matters to
// "field" alone; the others find their field by name.
bool UDriverText::runCommand(const std::string& command, const std::vector<std::string>& args, UWindow* window,
                             UDriverLog& log, std::string& error)
{
    auto& fields = driverTextFields();
    if (command == "field") {
        if (!window || args.size() < 7) {
            error = window ? "field needs a kind, a name and a rectangle" : "no window " + args[0];
            return false;
        }
        const std::string& kind = args[1];
        const std::string& name = args[2];
        int32_t r[4] = {};
        // The rectangle is in args[3] to args[6], after window, kind and name, hence the minimum
        // of seven arguments.
        for (int32_t i = 0; i < 4; ++i)
            if (!driverReadInt(args[size_t(3 + i)], r[i])) {
                error = "bad number " + args[size_t(3 + i)];
                return false;
            }
        if (fields.count(name)) {
            error = "field " + name + " exists already";
            return false;
        }
        // Stays -1 when no eighth argument is given. A display field has its MAX parsed too, but
        // doesn't use it.
        int32_t maximum = -1;
        if (args.size() > 7 && !driverReadInt(args[7], maximum)) {
            error = "bad length " + args[7];
            return false;
        }
        const FTypes::Rect frame(r[0], r[1], r[2], r[3]);
        UDriverTextEntry entry;
        if (kind == "int" || kind == "display")
            entry.value = new UDriverTextIntValue;
        else if (kind == "text" || kind == "password")
            entry.value = new UStringValue("");
        else {
            error = "unknown field kind " + kind;
            return false;
        }
        entry.target = new UDriverTextTarget(name, kind, log);
        // The value tells the target of its changes from here on, so the target has to live until
        // end() detaches it.
        entry.value->setTarget(entry.target, 1);
        entry.password = kind == "password";
        if (kind == "display") {
            entry.field = new UTextDisplay(frame, 0, entry.value, "", 0);
        } else {
            UTextEdit* edit = entry.password ? new UPasswordDisplay(frame, 0, entry.value, "", 0)
                                             : new UTextEdit(frame, 0, entry.value, "", 0);
            edit->getCell().setMaxLength(maximum);
            entry.field = edit;
        }
        entry.field->setName(name.c_str());
        // A second reference, for the map: the field stays valid for later commands even if its
        // window goes first.
        entry.field->incRef();
        window->addView(entry.field);
        fields[name] = entry;
        log.line("field " + name + " at " + std::to_string(r[0]) + "," + std::to_string(r[1]));
        return true;
    }
    auto found = fields.find(args[0]);
    if (found == fields.end()) {
        error = "no field " + args[0];
        return false;
    }
    UDriverTextEntry& entry = found->second;
    if (command == "fieldfocus") {
        UWindowServices::get().setFocus(entry.field);
        return true;
    }
    FTypes::String text;
    entry.field->getText(text);
    // One star for each unit of length, so "abc" is logged as "***" and the length still shows.
    if (entry.password)
        text.assign('*', text.length());
    // Null for a display field, which isn't a UTextEdit and so reports editing 0.
    auto* edit = cmCast<UTextEdit>(entry.field);
    log.line("field " + args[0] + " text " + text.text() + " editing " + (edit && edit->isEditing() ? "1" : "0"));
    return true;
}

void UDriverText::end()
{
    auto& fields = driverTextFields();
    for (auto& [name, entry] : fields) {
        // A field still in a window is taken out and the reference that went with addView()
        // released. Without a parent that reference is already gone, and only the map's own is
        // left to release.
        if (UView* parent = entry.field->getParent()) {
            parent->removeView(entry.field);
            entry.field->release();
        }
        entry.field->release();
        // Detached before the target is released, so a value that lives on elsewhere can't notify
        // a dead target.
        entry.value->setTarget(nullptr, 0);
        entry.value->release();
        entry.target->release();
    }
    // Frees the names, so the next script can use them again.
    fields.clear();
}
