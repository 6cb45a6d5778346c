/*
 * Gives each node of the device tree its title, class ids, parameters, automation switches and
 * textual addresses. Parameter access goes through queryParameter, whose kind argument selects the
 * question; answerFromRows answers it from a table and prepares the values it hands out. Values
 * report back through their target and tag: update handles the read and write switches, and
 * recordParameterChange sends automatable changes to the automation receiver. Receivers are looked
 * up from a node towards the root, while switches, locks and marks spread down to the children.
 * Addresses written by getPathToNode are read by resolveValuePath.
 */
#include "player/devices/pdevicenode.h"

#include "framework/core/fmessage.h"
#include "framework/core/ivalue.h"
#include "framework/gui/app/uapplication.h"
#include "framework/gui/app/ucontroller.h"
#include "framework/gui/draw/utranslator.h"
#include "framework/xml/fattributes.h"
#include "player/devices/pdevice.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

CM_IMPLEMENT_CLASS_ABSTRACT(PDeviceNode, FNode)
CM_IMPLEMENT_CLASS(PDeviceTree, FTree)

const FUID PDeviceNode::kNodeClassId { 0xAB9705CD, 0x467B4D7A, 0x946C8860, 0xC504F492 };
const FUID PDeviceNode::kBaseClassId { 0xCA1729D0, 0x88FC4857, 0x937F78CC, 0x37D45B48 };

namespace {

// The class id of an address takes 32 hexadecimal digits after "[".
constexpr int32_t kAddressIdLength = 32;
// Keeps the index in an address at 9999 or less, so summing up its digits cannot overflow.
constexpr int32_t kMaxAddressDigits = 4;
constexpr const char* kTagPrefix = "[Tag:";
// Has to equal the length of kTagPrefix, since it is also the offset at which the number is read.
constexpr size_t kTagPrefixLength = 5;

FAttributes& titleSubstitutions()
{
    // Created at first use and kept until the process ends, so it is available to nodes of any
    // lifetime.
    static FAttributes* table = new FAttributes;
    return *table;
}

// The shared buffers of the text forms: valid until the next call of the same operation.
FString& sharedText(int32_t which)
{
    // One buffer for each operation: 0 for the title, 1 for the alternative title, 2 for the path.
    // They are shared by all nodes, so a call on another node overwrites the text too.
    static FString buffers[3];
    return buffers[which];
}

const char* translated(const char* text)
{
    return gTranslator ? gTranslator->translate(text) : text;
}

} // namespace

PDeviceNode::PDeviceNode(const char* nodeName, const char* nodeTitle, FNode* parentNode)
    : FNode(nodeName, parentNode)
    , className(nodeName)
{
    // With kRetains the list takes a reference of its own, which is why the creation reference is
    // dropped after each append.
    classIds.ownership = CmContainer::kRetains;
    for (const FUID* id : { &kNodeClassId, &kBaseClassId }) {
        auto* uid = new CmUID(*id);
        classIds.append(uid);
        uid->decRef();
    }
    // An explicit title is used without translation; otherwise the translated name serves as
    // title. With neither, no title is set.
    if (nodeTitle)
        setTitle(nodeTitle);
    else if (nodeName && *nodeName)
        setTitle(translated(nodeName));
}

PDeviceNode::PDeviceNode(const PDeviceNode& other)
    : FNode(other)
    , IController(other)
    , title(other.title)
    , className(other.className)
    , automationReceiver(other.automationReceiver)
    , writeEnable(other.writeEnable)
    , readEnable(other.readEnable)
    , flags(other.flags)
    , presetChoice(other.presetChoice)
    , mark(other.mark)
{
    // The ownership has to be set before addAll, so that the copied entries are retained like the
    // others.
    classIds.ownership = CmContainer::kRetains;
    classIds.addAll(other.classIds);
    // Receiver and preset choice are shared with the original, and the destructor gives up one
    // reference on each, so the copy needs its own.
    if (automationReceiver)
        automationReceiver->addRef();
    if (presetChoice)
        presetChoice->incRef();
    // The copies' values answer to this node, not to the original.
    if (title.getTarget() == &other)
        title.setTarget(this, kTitleTag);
    if (writeEnable.getTarget() == &other)
        writeEnable.setTarget(this, kWriteEnableTag);
    if (readEnable.getTarget() == &other)
        readEnable.setTarget(this, kReadEnableTag);
}

PDeviceNode::~PDeviceNode()
{
    // Listeners are told first, while the members are still intact. The targets are cleared last,
    // so the values no longer point at this node when they are destroyed.
    changed(kDestroyed);
    if (presetChoice)
        presetChoice->decRef();
    if (automationReceiver)
        automationReceiver->release();
    title.setTarget(nullptr, 0);
    writeEnable.setTarget(nullptr, 0);
    readEnable.setTarget(nullptr, 0);
}

int32_t PDeviceNode::queryInterface(const FUID& iid, void** obj)
{
    if (iid == IDevice2::iid || iid == IDevice2::iidDevice) {
        addRef();
        *obj = static_cast<IDevice2*>(&face);
        return kResultOk;
    }
    return FNode::queryInterface(iid, obj);
}

PDevice* PDeviceNode::getDevice()
{
    // Climbs until an ancestor that is a device answers with itself; null when there is none
    // above.
    auto* p = cmCast<PDeviceNode>(getParent());
    return p ? p->getDevice() : nullptr;
}

void PDeviceNode::setTitle(const char* text)
{
    if (!title.getTarget())
        title.setTarget(this, kTitleTag);
    // The substitution is applied only when a title is set, so a later table entry does not change
    // existing titles. With "Vol" mapped to "Volume", setTitle("Vol") stores "Volume".
    const char* substitute = text ? titleSubstitutions().getString(text) : nullptr;
    title.setText(substitute ? substitute : text);
}

void PDeviceNode::addTitleSubstitution(const char* text, const char* substitute)
{
    if (text)
        titleSubstitutions().setString(text, substitute ? substitute : "", true);
}

void PDeviceNode::clearTitleSubstitutions()
{
    titleSubstitutions().removeAll();
}

void PDeviceNode::addClassId(const FUID& id)
{
    auto* uid = new CmUID(id);
    // Prepending keeps the id added last at index 0, the one getPathToNode writes into addresses;
    // the two common ids stay at the end.
    classIds.prepend(uid);
    uid->decRef();
}

bool PDeviceNode::hasClassId(const FUID& id) const
{
    for (int32_t i = 0; i < classIds.getCount(); ++i)
        if (auto* uid = static_cast<CmUID*>(classIds.at(i)); uid && static_cast<const FUID&>(*uid) == id)
            return true;
    return false;
}

PParameterAnswer PDeviceNode::queryParameter(int32_t, int32_t, const char*)
{
    // The base node has no parameters. An override can pass its table to answerFromRows.
    return {};
}

// The meaning of indexOrTag depends on kind: a row index for kTagAt, a tag for the lookups by tag,
// and unused for kCount and kValueNamed, which searches by text.
PParameterAnswer PDeviceNode::answerFromRows(const PParameterRow* rows, int32_t count, int32_t kind,
                                             int32_t indexOrTag, const char* text)
{
    PParameterAnswer answer;
    if (kind == kCount) {
        answer.number = count;
        return answer;
    }
    if (kind == kTagAt) {
        // With the tags 1025 and 1027 in the table, index 1 gives 1027 and index 2 gives -1.
        answer.number = indexOrTag >= 0 && indexOrTag < count ? rows[indexOrTag].tag : -1;
        return answer;
    }
    const PParameterRow* row = nullptr;
    // The loop ends at the first hit, so of two rows with the same tag or name the earlier one
    // wins. Names are compared case-sensitively.
    for (int32_t i = 0; i < count && !row; ++i) {
        bool hit = kind == kValueNamed ? (text && strcmp(rows[i].name, text) == 0) : rows[i].tag == indexOrTag;
        if (hit)
            row = &rows[i];
    }
    if (!row)
        return answer;
    switch (kind) {
    case kNameOf:
        answer.text = row->name;
        break;
    case kTitleOf:
        answer.text = row->title ? translated(row->title) : row->name;
        break;
    case kAltTitleOf:
        // Falls back from the alternative title to the title and then to the name; the name is not
        // translated.
        answer.text = row->altTitle ? translated(row->altTitle) : row->title ? translated(row->title) : row->name;
        break;
    case kValueOf:
    case kValueNamed:
        // A row may yield no value, and the answer then stays null. Option 1 is what
        // recordParameterChange tests later. An existing target is kept, so a value that already
        // reports elsewhere is not redirected.
        if ((answer.value = row->value(this)) != nullptr) {
            if (row->automatable)
                answer.value->setOption(1, true);
            if (row->option2)
                answer.value->setOption(2, true);
            if (!answer.value->getTarget())
                answer.value->setTarget(this, row->tag);
        }
        break;
    case kAutomatableOf:
        answer.number = row->automatable;
        break;
    case kOption2Of:
        answer.number = row->option2;
        break;
    default:
        break;
    }
    return answer;
}

int32_t PDeviceNode::countParameters()
{
    return queryParameter(kCount, 0, nullptr).number;
}

int32_t PDeviceNode::getParameterTag(int32_t index)
{
    return queryParameter(kTagAt, index, nullptr).number;
}

bool PDeviceNode::getParameterTitle(int32_t tag, FTypes::String& out)
{
    // When no title is found, out keeps its old content.
    const char* text = queryParameter(kTitleOf, tag, nullptr).text;
    if (!text)
        return false;
    out = text;
    return true;
}

bool PDeviceNode::getParameterTitleAt(int32_t index, FTypes::String& out)
{
    return getParameterTitle(getParameterTag(index), out);
}

bool PDeviceNode::getParameterAltTitle(int32_t tag, FTypes::String& out)
{
    const char* text = queryParameter(kAltTitleOf, tag, nullptr).text;
    if (!text)
        return false;
    out = text;
    return true;
}

bool PDeviceNode::isParameterAutomatable(int32_t tag)
{
    return queryParameter(kAutomatableOf, tag, nullptr).number != 0;
}

bool PDeviceNode::getAutomatableParameterTag(int32_t index, int32_t& tag)
{
    // The tag is written even when the result is false, so callers have to test the result before
    // using it.
    tag = getParameterTag(index);
    return tag != -1 && isParameterAutomatable(tag);
}

UValue* PDeviceNode::getParameterValue(int32_t tag)
{
    return queryParameter(kValueOf, tag, nullptr).value;
}

void PDeviceNode::setParameterValue(int32_t tag, int32_t value)
{
    if (UValue* v = getParameterValue(tag))
        v->setValueNotify(value);
}

int32_t PDeviceNode::getParameterInt(int32_t tag)
{
    UValue* v = getParameterValue(tag);
    // A missing parameter reads as 0, the same as a parameter whose value is 0.
    return v ? v->getValue() : 0;
}

const char* PDeviceNode::getStandardParameterName(int32_t tag) const
{
    switch (tag) {
    case 1025:
        // Only automation units have a standard volume, while both pan tags, 1026 and 1032, apply
        // to every node.
        return (flags & kAutomationUnit) ? "volume" : nullptr;
    case 1026:
    case 1032:
        return "pan";
    case 1027:
        return "mute";
    default:
        return nullptr;
    }
}

bool PDeviceNode::isStandardParameter(const char* text, int32_t tag) const
{
    const char* standard = getStandardParameterName(tag);
    return text && standard && strcmp(text, standard) == 0;
}

UValue* PDeviceNode::findValue(const char* text)
{
    if (!text)
        return nullptr;
    // Tested before the general "[" case, because a tag also starts with a bracket. "[Tag:1025]"
    // is read as 1025, and the closing bracket is not checked.
    if (strncmp(text, kTagPrefix, kTagPrefixLength) == 0) {
        int32_t tag = -1;
        if (sscanf(text + kTagPrefixLength, "%d", &tag) != 1)
            tag = -1;
        if (tag >= 0)
            if (UValue* v = getParameterValue(tag))
                return v;
    } else if (text[0] == '[') {
        // A copy of the pointer is moved, since resolving can advance it and still fail; the
        // lookup at the end needs the whole text. On success rest is behind the last address step,
        // so the nested call handles just a tag or a name.
        const char* rest = text;
        FUID id;
        if (PDeviceNode* node = resolveValuePath(rest, id))
            return node->findValue(rest);
    } else if (strcmp(text, "readEnable") == 0) {
        return getReadEnableValue();
    } else if (strcmp(text, "writeEnable") == 0) {
        return getWriteEnableValue();
    } else if (strcmp(text, "preset") == 0) {
        return cmCast<UValue>(presetChoice);
    } else if (strcmp(text, "deviceName") == 0) {
        return &title;
    }
    // Also reached when a tag or an address led nowhere. The fixed names above win over a
    // parameter of the same name.
    return queryParameter(kValueNamed, 0, text).value;
}

// Consumes address steps from the front of path. "[id]" demands that this node has the class id,
// while "[id,n]" goes to the child with index n among the children having it. On failure path may
// already have moved.
PDeviceNode* PDeviceNode::resolveValuePath(const char*& path, FUID& id)
{
    // Nothing left to follow, or just a tag: the walk ends here, and the tag is left in path for
    // findValue.
    if (!path || !*path || strncmp(path, kTagPrefix, kTagPrefixLength) == 0)
        return this;
    // The shortest step has 34 characters: a bracket, 32 digits and a bracket. This check keeps
    // the reads and the copy below inside the text.
    if (path[0] != '[' || strlen(path) < size_t(kAddressIdLength + 2))
        return nullptr;
    for (int32_t i = 1; i <= kAddressIdLength; ++i)
        if (!isxdigit(static_cast<unsigned char>(path[i])))
            return nullptr;
    char digits[kAddressIdLength + 1];
    memcpy(digits, path + 1, kAddressIdLength);
    digits[kAddressIdLength] = 0;
    FUID wanted;
    if (!wanted.fromString(digits))
        return nullptr;
    const char* p = path + kAddressIdLength + 1;
    if (*p == ']') {
        if (!hasClassId(wanted))
            return nullptr;
        path = p + 1;
        if (*path == '[')
            return resolveValuePath(path, id);
        id = wanted;
        return this;
    }
    if (*p != ',')
        return nullptr;
    ++p;
    int32_t n = 0, count = 0;
    while (isdigit(static_cast<unsigned char>(*p))) {
        if (++count > kMaxAddressDigits)
            return nullptr;
        n = n * 10 + (*p++ - '0');
    }
    // Refuses a comma without a number and anything other than a closing bracket after the digits.
    if (count == 0 || *p != ']')
        return nullptr;
    path = p + 1;
    int32_t seen = 0;
    for (int32_t i = 0; i < countChildren(); ++i) {
        auto* child = cmCast<PDeviceNode>(getChild(i));
        if (!child || !child->hasClassId(wanted))
            continue;
        // Only children with the class id are counted. With n 1 and children of the classes X, Y,
        // X, the first X raises seen to 1, Y is skipped and the third child is the match.
        if (seen++ == n) {
            id = wanted;
            return *path == '[' ? child->resolveValuePath(path, id) : child;
        }
    }
    return nullptr;
}

bool PDeviceNode::getPathToNode(const PDeviceNode* base, const PDeviceNode* node, FTypes::String& out)
{
    if (!node)
        return false;
    if (node == base) {
        out = "";
        return true;
    }
    auto* parentNode = cmCast<PDeviceNode>(node->getParent());
    // The recursion reaches base first and empties out there, so the steps are appended from base
    // downwards. False results if base is not an ancestor; out may then be incomplete.
    if (!parentNode || !getPathToNode(base, parentNode, out))
        return false;
    CmUID* first = node->getClassId(0);
    if (!first)
        return false;
    // Counts the preceding siblings with the same class id, just as resolveValuePath does when
    // reading. The second such child therefore gets index 1.
    int32_t earlier = 0;
    for (int32_t i = 0; i < parentNode->countChildren() && parentNode->getChild(i) != node; ++i)
        if (auto* sibling = cmCast<PDeviceNode>(parentNode->getChild(i)); sibling && sibling->hasClassId(*first))
            ++earlier;
    char digits[33];
    first->toString(digits);
    FString step;
    step.printf("[%s,%d]", digits, earlier);
    out.append(step);
    return true;
}

bool PDeviceNode::recordParameterChange(UValue* value, int64_t time)
{
    // Option 1 marks automatable values. Without a receiver even their changes go to
    // onParameterChange.
    if (value && value->hasOption(1) && automationReceiver)
        return automationReceiver->recordChange(time, this, value);
    return onParameterChange(value, time);
}

void PDeviceNode::setParameterNormalizedQuietly(int32_t tag, float x)
{
    UValue* v = getParameterValue(tag);
    // A value that is being edited or is disabled is left alone.
    if (!v || v->isEditing() || !v->isEnabled())
        return;
    FString before, after;
    v->toString(before);
    v->enableNotify(false);
    v->setNormalized(x);
    v->enableNotify(true);
    v->toString(after);
    // Notification was off during the change, so it is sent by hand, and only if the text form
    // differs. If the old and the new value both read "50", the new one is kept but nobody is
    // notified.
    if (before.compare(after, 1) != 0)
        v->changed(kChanged);
}

void PDeviceNode::setWriteEnable(bool on, bool respectUnits)
{
    writeEnable.setValue(on ? 1 : 0);
    if (automationReceiver)
        automationReceiver->writeEnableChanged(on);
    for (int32_t i = 0; i < countChildren(); ++i) {
        auto* child = cmCast<PDeviceNode>(getChild(i));
        // With respectUnits a child that is an automation unit is skipped together with everything
        // below it.
        if (child && !(respectUnits && (child->flags & kAutomationUnit)))
            child->setWriteEnable(on, respectUnits);
    }
    // Runs at every level of the recursion, so the device gets one deferred call for each node
    // visited below it.
    if (PDevice* device = getDevice())
        device->deferChanged(kEnableChanged);
}

void PDeviceNode::setReadEnable(bool on, bool respectUnits)
{
    readEnable.setValue(on ? 1 : 0);
    if (automationReceiver)
        automationReceiver->readEnableChanged(on);
    for (int32_t i = 0; i < countChildren(); ++i) {
        auto* child = cmCast<PDeviceNode>(getChild(i));
        if (child && !(respectUnits && (child->flags & kAutomationUnit)))
            child->setReadEnable(on, respectUnits);
    }
    if (PDevice* device = getDevice())
        device->deferChanged(kEnableChanged);
}

UValue* PDeviceNode::getWriteEnableValue()
{
    // The target is set before the value is handed out, so a change made through it arrives in
    // update with this tag.
    writeEnable.setTarget(this, kWriteEnableTag);
    return &writeEnable;
}

UValue* PDeviceNode::getReadEnableValue()
{
    readEnable.setTarget(this, kReadEnableTag);
    return &readEnable;
}

void PDeviceNode::setAutomationReceiver(IAutomationReceiver* receiver)
{
    // The new reference is taken before the old one is released, so setting the same receiver
    // again cannot destroy it.
    if (receiver)
        receiver->addRef();
    if (automationReceiver)
        automationReceiver->release();
    automationReceiver = receiver;
    // Without a receiver the switches have no use and go off. The pointer is already null here, so
    // the released receiver is not called; nested units keep their state.
    if (!receiver) {
        if (isReadEnabled())
            setReadEnable(false, true);
        if (isWriteEnabled())
            setWriteEnable(false, true);
    }
}

// The search begins at this node, so a unit is its own root.
PDeviceNode* PDeviceNode::findUnitRoot()
{
    for (FNode* n = this; n; n = n->getParent()) {
        auto* d = cmCast<PDeviceNode>(n);
        if (d && (d->flags & kAutomationUnit))
            return d;
    }
    return nullptr;
}

IAutomationReceiver* PDeviceNode::findReceiver()
{
    // Returns the nearest receiver at or above this node, without adding a reference.
    for (FNode* n = this; n; n = n->getParent())
        if (auto* d = cmCast<PDeviceNode>(n); d && d->automationReceiver)
            return d->automationReceiver;
    return nullptr;
}

void PDeviceNode::update(CmObject* sender, int32_t message)
{
    auto* value = cmCast<UValue>(sender);
    if (message != kChanged || !value)
        return;
    if (value == presetChoice)
        return; // applying a chosen preset belongs to the preset banks
    bool on = value->getValue() != value->getMin();
    int32_t tag = value->getTag();
    if (tag != kWriteEnableTag && tag != kReadEnableTag)
        return;
    // Write was switched on but nothing can record yet, so the controller is asked to create the
    // automation. The call is direct, and the receiver is tested again below because it may have
    // been set meanwhile.
    if (tag == kWriteEnableTag && !automationReceiver && on && gController) {
        auto* request = new FMessage("CreateAutomation");
        request->setObject("DeviceNode", this, 0);
        gController->receiveMessage(request);
        request->decRef();
    }
    PDeviceNode* unit = findUnitRoot();
    if (!unit)
        return;
    // The switch applies to the whole unit, not just to this node, and with false nested units
    // follow as well.
    if (unit->automationReceiver || automationReceiver) {
        if (tag == kWriteEnableTag)
            unit->setWriteEnable(on, false);
        else
            unit->setReadEnable(on, false);
        return;
    }
    // Neither the unit nor this node has a receiver, so the switch goes back to 0.
    value->setValue(0);
}

int32_t PDeviceNode::receiveMessage(FMessage* message)
{
    // The result 0 means the message is not for this handler; -1 means it was recognised, but an
    // argument or the title is missing.
    if (!message || !message->isName("Get Value Name"))
        return 0;
    auto* value = cmCast<UValue>(message->getObject("Value"));
    FString* text = message->getStringRef("String");
    if (!value || !text)
        return -1;
    return getParameterTitle(value->getTag(), *text) ? 1 : -1;
}

FNode* PDeviceNode::findChild(const char* text) const
{
    // An exact match by findChildExact takes precedence over a match by title.
    if (FNode* child = findChildExact(text))
        return child;
    for (int32_t i = 0; i < countChildren(); ++i)
        if (auto* child = cmCast<PDeviceNode>(getChild(i)); child && text && child->getTitle().compare(text, 1) == 0)
            return child;
    return nullptr;
}

bool PDeviceNode::addChild(FNode* node)
{
    return insertChild(node, -1);
}

bool PDeviceNode::insertChild(FNode* node, int32_t index)
{
    if (!FNode::insertChild(node, index))
        return false;
    // Told only after a successful insertion, and only to the nearest receiver at or above this
    // node.
    if (auto* child = cmCast<PDeviceNode>(node))
        if (IAutomationReceiver* receiver = findReceiver())
            receiver->subNodeAdded(child);
    return true;
}

bool PDeviceNode::removeChild(FNode* node)
{
    auto* child = cmCast<PDeviceNode>(node);
    // The receiver is told while the child is still in the tree. The index check keeps out nodes
    // that are not children here.
    if (child && indexOfChild(child) >= 0)
        if (IAutomationReceiver* receiver = findReceiver())
            receiver->subNodeRemoved(child);
    return FNode::removeChild(node);
}

CmObject* PDeviceNode::createView(int32_t kind)
{
    // Passes the request up the tree until an override answers; a node without a parent gives
    // null.
    auto* p = cmCast<PDeviceNode>(getParent());
    return p ? p->createView(kind) : nullptr;
}

bool PDeviceNode::checkCondition(const char* term)
{
    if (term && strcmp(term, "HasPresetValue") == 0)
        return getPresetChoiceValue() != nullptr;
    return false;
}

void PDeviceNode::setFreezeLock(bool on)
{
    // A node already in the wanted state ends the walk, and its children are not visited.
    if (bool(flags & kFreezeLock) == on)
        return;
    flags = on ? (flags | kFreezeLock) : (flags & ~kFreezeLock);
    deferChanged(kFreezeLockChanged);
    // The children send their own notices inside this loop, so the application hears of them
    // before it hears of this node.
    for (int32_t i = 0; i < countChildren(); ++i)
        if (auto* child = cmCast<PDeviceNode>(getChild(i)))
            child->setFreezeLock(on);
    if (gApplication) {
        auto* notice = new FMessage("SetFreezeLock");
        notice->setInt("State", on ? 1 : 0);
        notice->setObject("Device", this, 0);
        gApplication->receiveMessage(notice);
        notice->decRef();
    }
}

const char* PDeviceNode::getParameterTitleText(int32_t tag)
{
    FString& text = sharedText(0);
    // The buffer may still hold the text of an earlier call, so a failed lookup has to empty it.
    if (!getParameterTitle(tag, text))
        text = "";
    return text.text();
}

const char* PDeviceNode::getParameterAltTitleText(int32_t tag)
{
    FString& text = sharedText(1);
    if (!getParameterAltTitle(tag, text))
        text = "";
    return text.text();
}

const char* PDeviceNode::getPathText() const
{
    FString& text = sharedText(2);
    // The path is taken from the topmost ancestor, which for a detached node is the node itself.
    const FNode* root = this;
    while (root->getParent())
        root = root->getParent();
    getPath(text, root);
    return text.text();
}

IValue2* PDeviceNode::getValueInterface(const char* text)
{
    UValue* v = findValue(text);
    if (!v)
        return nullptr;
    // The caller gets a reference of its own and has to release it.
    v->addRef();
    return static_cast<IValue2*>(v);
}

IValue2* PDeviceNode::getValueInterfaceByTag(int32_t tag)
{
    UValue* v = getParameterValue(tag);
    if (!v)
        return nullptr;
    v->addRef();
    return static_cast<IValue2*>(v);
}

IDevice2* PDeviceNode::getSubNode(int32_t index)
{
    auto* child = cmCast<PDeviceNode>(getChild(index));
    return child ? child->getDeviceFace() : nullptr;
}

void PDeviceNode::clearMarks()
{
    mark = 0;
    for (int32_t i = 0; i < countChildren(); ++i)
        if (auto* child = cmCast<PDeviceNode>(getChild(i)))
            child->clearMarks();
}

bool PDeviceNode::isMarkedInSubtree() const
{
    if (mark)
        return true;
    // Stops at the first marked node, so the rest of the subtree is not searched.
    for (int32_t i = 0; i < countChildren(); ++i)
        if (auto* child = cmCast<PDeviceNode>(getChild(i)); child && child->isMarkedInSubtree())
            return true;
    return false;
}

void PDeviceNode::prepareParameterValues()
{
    int32_t n = countParameters();
    // The result is dropped on purpose: asking for a value is what makes a table-driven node set
    // its options and target.
    for (int32_t i = 0; i < n; ++i)
        getParameterValue(getParameterTag(i));
}

int32_t PDeviceNode::countParametersInSubtree()
{
    int32_t n = countParameters();
    for (int32_t i = 0; i < countChildren(); ++i)
        if (auto* child = cmCast<PDeviceNode>(getChild(i)))
            n += child->countParametersInSubtree();
    return n;
}

// Numbers the parameters depth first: the node's own, then each child's subtree in order. With 3
// of its own and children holding 4 and 5, index 8 becomes 5, then 1, and names the parameter at
// index 1 of the second child.
bool PDeviceNode::findParameterInSubtree(int32_t index, PDeviceNode*& node, int32_t& tag)
{
    int32_t own = countParameters();
    if (index >= 0 && index < own) {
        node = this;
        tag = getParameterTag(index);
        return true;
    }
    index -= own;
    // A negative index stays negative, so the loop is not entered and node and tag remain
    // untouched.
    for (int32_t i = 0; i < countChildren() && index >= 0; ++i) {
        auto* child = cmCast<PDeviceNode>(getChild(i));
        if (!child)
            continue;
        int32_t inChild = child->countParametersInSubtree();
        if (index < inChild)
            return child->findParameterInSubtree(index, node, tag);
        index -= inChild;
    }
    return false;
}

void PDeviceNode::getPathTitle(FTypes::String& out) const
{
    out = "";
    // Walks upwards and inserts each title in front. "Volume" below "Channel 1" below "Synth"
    // becomes "Synth - Channel 1 - Volume".
    for (const FNode* n = this; n; n = n->getParent()) {
        auto* d = cmCast<PDeviceNode>(n);
        if (!d)
            continue;
        if (out.isEmpty())
            out = d->getTitle();
        else
            out.insert(0, FString(d->getTitle()).append(" - "));
    }
}

void PDeviceNode::getMenuLabel(PDeviceNode* node, FTypes::String& out)
{
    if (!node) {
        out = "";
        return;
    }
    out = node->getTitle();
    // Only a channel without a title gets a made-up label; other nodes keep their title, even an
    // empty one.
    if (!out.isEmpty() || !node->isKindOf("PChannel"))
        return;
    out = translated("Mixerchannel");
    if (node->isKindOf("PMidiChannel"))
        return;
    PDevice* device = node->getDevice();
    // The number was formatted into 8 bytes: 7 characters at most.
    FString number;
    // Counting starts at 1 for the reader: channel index 2 gives "Mixerchannel 3". A node that is
    // not found, or has no device, has index -1 and shows 0.
    number.printf(" %d", (device ? device->indexOfChannel(node) : -1) + 1);
    out.append(number, 7);
}

PDeviceTree::PDeviceTree()
    : root(new PDeviceNode("Device Root", nullptr, nullptr))
{
}

PDeviceTree::PDeviceTree(const PDeviceTree& other)
    : FTree(other)
    , root(new PDeviceNode("Device Root", nullptr, nullptr))
{
}

PDeviceTree::~PDeviceTree()
{
    root->decRef();
}
