/*
 * Saves and restores the state of a device node in three forms, and records automation around a
 * change of many values. The attribute form holds title, class name, preset, flags and class ids;
 * the binary record holds just the title and the preset number; the snapshot holds normalized
 * parameter values for a whole subtree. Both loaders that find a preset number pass it to
 * makePresetChoice, which depends on a factory installed beforehand. The collector works by
 * lifetime: its constructor takes the old values, the caller then makes changes, and its
 * destructor reports old and new to the receivers.
 */
#include "framework/base/cmarray.h"
#include "framework/files/farchive.h"
#include "framework/files/fstream.h"
#include "framework/gui/app/ucontroller.h"
#include "framework/xml/fattributes.h"
#include "player/devices/pdevicenode.h"

#include <cstring>
#include <deque>

CM_IMPLEMENT_CLASS(ParameterTagState, CmObject)

namespace {

// One pointer shared by all nodes; while it is null, makePresetChoice fails and stored preset
// numbers are not applied.
PDeviceNode::PresetChoiceFactory gPresetChoiceFactory = nullptr;

// Written by store, and also the upper bound for the flag byte in version 0 records. Raising it to
// 3 would let a flag byte of 2 pass there as "no preset" instead of failing.
constexpr int8_t kRecordVersion = 2;

// The node that holds the receiver for a node's values: the node itself or
// the nearest device node above it, not beyond its unit.
PDeviceNode* receiverHolder(PDeviceNode* node)
{
    for (FNode* n = node; n; n = n->getParent()) {
        auto* d = cmCast<PDeviceNode>(n);
        if (!d)
            break;
        // The receiver is tested before the unit flag, so a unit's own receiver still serves the
        // nodes inside it.
        if (d->getAutomationReceiver())
            return d;
        if (d->getFlags() & PDeviceNode::kAutomationUnit)
            break;
    }
    return nullptr;
}

} // namespace

void PDeviceNode::setPresetChoiceFactory(PresetChoiceFactory factory)
{
    gPresetChoiceFactory = factory;
}

bool PDeviceNode::makePresetChoice(PPresetBank* bank, int32_t value)
{
    if (!gPresetChoiceFactory || !bank)
        return false;
    // The old choice is released only once the new one exists, so a failing factory leaves the
    // node's present choice untouched. The node takes over the reference that the factory returns.
    CmObject* choice = gPresetChoiceFactory(this, bank, value);
    if (!choice)
        return false;
    if (presetChoice)
        presetChoice->decRef();
    presetChoice = choice;
    if (auto* v = cmCast<UValue>(presetChoice))
        v->setTarget(this, 0);
    return true;
}

bool PDeviceNode::storeAttributes(FAttributes& list) const
{
    bool ok = list.setString("DeviceNode Name", getTitle(), true);
    // The call stands before "&& ok" so that it runs even after an earlier failure; the other way
    // round, one refused entry would suppress all the following ones.
    ok = list.setString("ClassName", className, true) && ok;
    ok = FNode::storeAttributes(list) && ok;
    if (auto* choice = cmCast<UValue>(presetChoice))
        ok = list.setIntAttribute("Selected Preset", choice->getValue()) && ok;
    ok = list.setIntAttribute("NodeFlags", flags) && ok;
    ok = list.setIntAttribute("NumberClassIDs", classIds.getCount()) && ok;
    for (int32_t i = 0; i < classIds.getCount(); ++i) {
        auto* id = cmCast<CmUID>(classIds.at(i));
        if (!id)
            return false;
        // Room for 32 characters and the closing zero.
        char text[33];
        id->FUID::toString(text);
        ok = list.appendString("ClassIDs", text, true) && ok;
    }
    return ok;
}

bool PDeviceNode::loadAttributes(FAttributes& list)
{
    // The result of makePresetChoice is ignored here, so a missing bank or factory does not make
    // the load fail.
    int32_t preset = 0;
    if (list.getInt("Selected Preset", preset))
        if (PPresetBank* bank = getPresetBank(0))
            makePresetChoice(bank, preset);
    bool ok = true;
    // A missing title makes the result false, yet the remaining attributes are still read and
    // applied.
    const char* text = list.getString("DeviceNode Name");
    if (!text)
        text = list.getString("Name");
    if (text)
        setTitle(text);
    else
        ok = false;
    if (const char* classText = list.getString("ClassName"))
        className = classText;
    FNode::loadAttributes(list);
    // Parents look up snapshot sub-nodes by name first, so a node stored without a name takes its
    // title.
    if (getName().isEmpty())
        setName(getTitle().text());
    int32_t storedFlags = 0;
    flags = list.getInt("NodeFlags", storedFlags) ? storedFlags : 0;
    int32_t count = 0;
    if (list.getInt("NumberClassIDs", count)) {
        // The present ids go before the new ones are parsed. A missing or malformed id ends the
        // load with only the ids read up to that point.
        classIds.removeAll();
        for (int32_t i = 0; i < count; ++i) {
            FTypes::String idText;
            if (!list.getNextString("ClassIDs", idText))
                return false;
            auto* id = new CmUID;
            if (!id->fromString(idText.text())) {
                id->decRef();
                return false;
            }
            classIds.append(id);
            // Gives up the reference from new; the list holds its own.
            id->decRef();
        }
    }
    return ok;
}

// Writes title, version byte, flag byte and, if the flag is 1, the preset number. With a choice of
// 5 the title is followed by 2, 1 and the 32-bit 5; without a choice, by 2 and 0. load and
// skipRecord must read the same sequence, or whatever follows in the stream is misread.
bool PDeviceNode::store(FArchive& archive) const
{
    FStream* stream = archive.getStream();
    if (!stream)
        return false;
    FString text(getTitle());
    if (!text.writeToStream(*stream))
        return false;
    stream->writeInt8(kRecordVersion);
    auto* choice = cmCast<UValue>(presetChoice);
    stream->writeInt8(choice ? 1 : 0);
    if (choice)
        stream->writeInt32(choice->getValue());
    return archive.getError() == kArchiveNoError;
}

namespace {

// The version byte and, for the versions that have one, the preset flag.
// Version 1 carries an archived object, which is read and dropped.
enum class PDeviceRecordKind { failed, oldObject, preset, noPreset };

PDeviceRecordKind readDeviceRecordHead(FArchive& archive, FStream& stream)
{
    int8_t version = 0;
    if (!stream.readInt8(version))
        return PDeviceRecordKind::failed;
    if (version == 1) {
        // The object has to be read even though nobody wants it, because that moves the stream
        // past its data.
        CmObject* old = archive.readObject(nullptr);
        if (old)
            old->decRef();
        return PDeviceRecordKind::oldObject;
    }
    int8_t hasPreset = 0;
    if (version == 0) {
        // An old writer left out the version: the byte that follows is the flag.
        int8_t next = 0;
        // After a version byte of 0, a next byte of 1 means a preset follows, 0 means none, and 2
        // is refused.
        if (!stream.readInt8(next) || next >= kRecordVersion)
            return PDeviceRecordKind::failed;
        hasPreset = next;
    } else if (!stream.readInt8(hasPreset)) {
        return PDeviceRecordKind::failed;
    }
    return hasPreset == 1 ? PDeviceRecordKind::preset : PDeviceRecordKind::noPreset;
}

} // namespace

bool PDeviceNode::load(FArchive& archive)
{
    FStream* stream = archive.getStream();
    if (!stream)
        return false;
    FString text;
    if (!text.readFromStream(*stream))
        return false;
    // The title is applied before the rest is read, so a load that fails later has already changed
    // it.
    setTitle(text);
    switch (readDeviceRecordHead(archive, *stream)) {
    case PDeviceRecordKind::failed:
        return false;
    case PDeviceRecordKind::oldObject:
        // This record kind says nothing about presets, so the present choice stays, whereas a
        // record with a cleared flag removes it.
        return archive.getError() == kArchiveNoError;
    case PDeviceRecordKind::noPreset:
        if (presetChoice) {
            presetChoice->decRef();
            presetChoice = nullptr;
        }
        return true;
    case PDeviceRecordKind::preset:
        break;
    }
    PPresetBank* bank = getPresetBank(0);
    if (!bank)
        return false;
    int32_t preset = 0;
    if (!stream->readInt32(preset))
        return false;
    return makePresetChoice(bank, preset);
}

// Shares the head reader with load so that both agree on the record's length. Only the preset kind
// has four more bytes to pass; the others end with the head.
bool PDeviceNode::skipRecord(FArchive& archive)
{
    FStream* stream = archive.getStream();
    FString text;
    if (!stream || !text.readFromStream(*stream))
        return false;
    switch (readDeviceRecordHead(archive, *stream)) {
    case PDeviceRecordKind::failed:
        return false;
    case PDeviceRecordKind::preset: {
        int32_t preset = 0;
        return stream->readInt32(preset);
    }
    default:
        return true;
    }
}

bool PDeviceNode::storeSnapshot(FAttributes& list, PSnapshotFilter* filter)
{
    bool handled = false;
    // Tags and values go into two parallel lists, paired only by position, so each tag must be
    // appended together with its value.
    auto add = [&](int32_t tag, float x) {
        handled = true;
        return list.appendInt("Parameter Tags", tag) && list.appendFloat("Parameter Values", x);
    };
    // A filter that rejects this node suppresses its own parameters only; the children are still
    // visited below. An accepted node for which the filter has no tag states is stored with all
    // its parameters.
    if (!filter || filter->acceptsNode(this)) {
        if (filter && filter->countTagStates(this) > 0) {
            CmArray states(0, 10);
            // The array takes over the states the filter appends and lets them go at the end of
            // the block.
            states.ownership = CmContainer::kTakesOver;
            filter->getTagStates(this, states);
            for (int32_t i = 0; i < states.getCount(); ++i) {
                auto* state = cmCast<ParameterTagState>(states.at(i));
                if (!state)
                    continue;
                float x = state->value;
                // Without a value of its own, the state means the parameter's current one, or 0 if
                // the node has no such parameter.
                if (!state->hasValue) {
                    UValue* v = getParameterValue(state->tag);
                    x = v ? v->getNormalized() : 0.0f;
                }
                if (!add(state->tag, x))
                    return false;
            }
        } else {
            int32_t n = countParameters();
            for (int32_t i = 0; i < n; ++i) {
                int32_t tag = getParameterTag(i);
                if (tag < 0)
                    return false;
                if (UValue* v = getParameterValue(tag))
                    if (!add(tag, v->getNormalized()))
                        return false;
            }
        }
    }
    int32_t n = countChildren();
    for (int32_t i = 0; i < n; ++i) {
        FNode* child = getChild(i);
        if (!child)
            return false;
        auto* node = cmCast<PDeviceNode>(child);
        if (!node)
            continue;
        auto* sub = new FAttributes;
        // Name, index and class together let loadSnapshot find the node again after it was moved
        // or renamed. The index counts all children, also those that are not device nodes, since
        // it is later handed to getChild.
        sub->setString("SubNodeName", node->getName(), true);
        sub->setIntAttribute("SubNodeIndex", i);
        sub->setString("SubNodeClass", node->getClassNameString(), true);
        if (!node->storeSnapshot(*sub, filter)) {
            sub->decRef();
            continue;
        }
        handled = true;
        // The list takes the reference, and lets it go when it refuses.
        if (!list.appendSubAttributes("SubSnapshots", sub))
            return false;
    }
    return handled;
}

bool PDeviceNode::loadSnapshot(FAttributes& list)
{
    list.resetList("Parameter Tags");
    list.resetList("Parameter Values");
    int32_t tag = 0;
    double x = 0.0;
    while (list.getNextInt("Parameter Tags", tag) && list.getNextFloat("Parameter Values", x)) {
        // Written as a negated range so that a NaN is refused too. A bad pair ends the load at
        // once, and values set before it stay set.
        if (tag < 0 || !(x >= 0.0 && x <= 1.0))
            return false;
        UValue* v = getParameterValue(tag);
        if (!v)
            return false;
        // With a range of 0 to 127, a position of 0.5 gives 63.5001 and thus 63, while a product
        // of 63.99995 becomes 64.00005 and thus 64.
        int32_t lo = v->getMin(), hi = v->getMax();
        // Whole steps below the position, but a stored float that lands a
        // hair under a step must not lose it on every store and recall.
        int32_t number = lo + int32_t(double(hi - lo) * x + 1e-4);
        // Away from the main thread the dependents hear of it from the main loop.
        bool away = !gController || !gController->isMainThread();
        if (away)
            v->setImmediateNotify(false);
        v->setValueNotify(number);
        if (away)
            v->setImmediateNotify(true);
    }
    bool ok = true;
    list.resetList("SubSnapshots");
    while (FAttributes* sub = list.getNextSubAttributes("SubSnapshots")) {
        const char* name = sub->getString("SubNodeName");
        const char* classText = sub->getString("SubNodeClass");
        int32_t index = 0;
        if (!name || !classText || !sub->getInt("SubNodeIndex", index)) {
            sub->decRef();
            continue;
        }
        // Accepts null, so the results of the casts below can be passed unchecked.
        auto sameClass = [classText](PDeviceNode* d) { return d && d->getClassNameString().compare(classText, 0) == 0; };
        auto* atIndex = cmCast<PDeviceNode>(getChild(index));
        PDeviceNode* chosen = nullptr;
        // The best match has the stored index, name and class. Next comes a child of that name and
        // class at another index, for a moved node, and last the child at the index with the right
        // class alone, for a renamed one. A sub-snapshot without a match makes the result false,
        // but its siblings are still loaded.
        if (atIndex && atIndex->getName().compare(name, 0) == 0 && sameClass(atIndex))
            chosen = atIndex;
        if (!chosen) {
            auto* named = cmCast<PDeviceNode>(findChildExact(name));
            if (sameClass(named))
                chosen = named;
        }
        if (!chosen && sameClass(atIndex))
            chosen = atIndex;
        if (!chosen || !chosen->loadSnapshot(*sub))
            ok = false;
        sub->decRef();
    }
    return ok;
}

PAutomationParamCollector::PAutomationParamCollector(PDeviceNode* root, int64_t time, int32_t limit)
    : time(time)
{
    std::deque<PDeviceNode*> queue;
    if (root)
        queue.push_back(root);
    // Walks the subtree breadth first. A node without a receiver in reach adds no states, but its
    // children are still visited, as they may have a receiver of their own.
    while (!queue.empty()) {
        PDeviceNode* node = queue.front();
        queue.pop_front();
        if (PDeviceNode* holder = receiverHolder(node)) {
            int32_t tag = 0;
            for (int32_t i = 0; node->getAutomatableParameterTag(i, tag); ++i)
                if (UValue* v = node->getParameterValue(tag)) {
                    // Each state holds a reference to both objects, so a change that removes a
                    // node cannot leave the destructor with dangling pointers.
                    holder->incRef();
                    v->incRef();
                    states.push_back({ holder, v, v->getNormalized() });
                }
        }
        int32_t n = node->countChildren();
        for (int32_t i = 0; i < n; ++i) {
            auto* child = cmCast<PDeviceNode>(node->getChild(i));
            // A unit of its own is collected by its own bracket.
            if (child && !(child->getFlags() & PDeviceNode::kAutomationUnit))
                queue.push_back(child);
        }
    }
    // With a limit of 100, 100 states are kept and 101 are all dropped, after which the destructor
    // records nothing. Zero or less means no limit.
    if (limit > 0 && int32_t(states.size()) > limit) {
        for (State& s : states) {
            s.holder->decRef();
            s.value->decRef();
        }
        states.clear();
    }
}

PAutomationParamCollector::~PAutomationParamCollector()
{
    for (State& s : states) {
        // The receiver is asked for again here, as it may have been taken away since; the state is
        // then just released.
        if (IAutomationReceiver* receiver = s.holder->getAutomationReceiver()) {
            UValue* v = s.value;
            float kept = v->getNormalized();
            // The old value is put back briefly so that the receiver can read it, with
            // notification off so that dependents don't see the jump. For a value that went from
            // 0.2 to 0.8, the receiver gets 0.2 and then 0.8, both at the same time, and the value
            // ends at 0.8.
            v->enableNotify(false);
            v->setNormalized(s.normalized);
            v->setEditing(true);
            receiver->recordChange(time, s.holder, v);
            v->setNormalized(kept);
            receiver->recordChange(time, s.holder, v);
            v->setEditing(false);
            v->enableNotify(true);
        }
        s.holder->decRef();
        s.value->decRef();
    }
}
