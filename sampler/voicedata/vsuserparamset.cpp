/*
 * Holds a fixed set of user controls, each with a target, a kind, a name, a program path and an
 * optional curve, and converts them to and from preset elements and a binary chunk. The path is
 * the part that is saved; the program pointer is found from it by a lookup and has to be resolved
 * again after loading. Curves are created only when asked for or when there is data for one.
 * Dependents are told about a control each time its program is resolved, whether or not one was
 * found.
 */
#include "sampler/voicedata/vsuserparamset.h"

#include "sampler/files/vstfilestream.h"

#include <algorithm>
#include <cstring>
#include <string>

VsUserParamSet::VsUserParamSet() = default;

VsUserParamSet::VsUserParamSet(const VsUserParamSet& other)
    : CPresetObject()
{
    assign(other);
}

VsUserParamSet& VsUserParamSet::operator=(const VsUserParamSet& other)
{
    if (this != &other) assign(other);
    return *this;
}

// The program pointer and the dependents are not copied. A later resolveProgram looks the program
// up from the copied path.
void VsUserParamSet::assign(const VsUserParamSet& other)
{
    for (int32_t i = 0; i < kControls; ++i) {
        Control& c = controls[i];
        const Control& o = other.controls[i];
        c.target = o.target;
        c.kind = o.kind;
        c.name = o.name;
        c.path = o.path;
        if (o.curve) {
            // An existing curve is reused, so a pointer obtained from getCurve stays valid as long
            // as the source has a curve too.
            if (!c.curve) c.curve = std::make_unique<VsParamCurve>();
            c.curve->assign(*o.curve);
        } else {
            c.curve.reset();
        }
    }
}

// The name is kept; setDefaults writes new names after its reset.
void VsUserParamSet::resetControl(int32_t index)
{
    if (index < 0 || index >= kControls) return;
    Control& c = controls[index];
    c.target = -1;
    c.kind = 257;
    // The curve is set back to its default state rather than freed, so pointers to it remain
    // valid.
    if (c.curve) c.curve->assign(VsParamCurve());
    c.path.clear();
    c.program = nullptr;
}

void VsUserParamSet::resetAll()
{
    for (int32_t i = 0; i < kControls; ++i) resetControl(i);
}

void VsUserParamSet::setDefaults()
{
    static const struct
    {
        int32_t target;
        const char* name;
    } defaults[kControls] = { { 7, "Cutoff" },        { 8, "Resonance" },     { 9, "DCF Amount" },
                              { 154, "DCA Attack" },  { 155, "DCA Decay" },   { 239, "DCA Sustain" },
                              { 240, "DCA Release" }, { 2, "DCA Amount" } };
    resetAll();
    for (int32_t i = 0; i < kControls; ++i) {
        controls[i].target = defaults[i].target;
        setName(i, defaults[i].name);
    }
}

void VsUserParamSet::setName(int32_t index, const char* text)
{
    if (index >= 0 && index < kControls) controls[index].name.assign(text);
}

void VsUserParamSet::setPath(int32_t index, const char* text)
{
    if (index >= 0 && index < kControls) controls[index].path.assign(text);
}

void VsUserParamSet::setTarget(int32_t index, int32_t target)
{
    if (index >= 0 && index < kControls) controls[index].target = target;
}

void VsUserParamSet::setKind(int32_t index, int16_t kind)
{
    if (index >= 0 && index < kControls) controls[index].kind = kind;
}

// The set keeps ownership of the curve. Without create, null means that the control has none.
VsParamCurve* VsUserParamSet::getCurve(int32_t index, bool create)
{
    if (index < 0 || index >= kControls) return nullptr;
    Control& c = controls[index];
    if (!c.curve && create) c.curve = std::make_unique<VsParamCurve>();
    return c.curve.get();
}

void VsUserParamSet::resolveProgram(int32_t index, IVsProgramLookup* root)
{
    if (index < 0 || index >= kControls) return;
    Control& c = controls[index];
    VstSamplerPatch* found = nullptr;
    // The lookup runs if there was a program before or a path is set; a control with neither
    // simply ends up without a program.
    if (root && (c.program || c.path[0])) found = root->findProgram(c.path);
    c.program = found;
    // A path that leads nowhere is cleared, so resolving with a null root erases the path of each
    // control it is called for.
    if (!found) c.path.clear();
    if (dependents) {
        // removeDependent erases from the vector and frees it when the last one leaves, either of
        // which would break a loop over the original.
        std::vector<Dependent*> copy = *dependents; // a dependent may leave while told
        for (Dependent* d : copy) d->quickControlChanged(this, index);
    }
}

void VsUserParamSet::resolveAll(IVsProgramLookup* root)
{
    for (int32_t i = 0; i < kControls; ++i) resolveProgram(i, root);
}

// Rewrites the paths from the resolved programs, for those controls whose program the lookup
// reports as contained in the given one. A path is kept if no URL can be had.
void VsUserParamSet::refreshPaths(VstSamplerPatch* program, IVsProgramLookup& programs)
{
    if (!program) return;
    for (Control& c : controls) {
        if (!c.program || !programs.contains(program, c.program)) continue;
        char url[kPathChars + 1] = {};
        if (programs.getProgramUrl(c.program, url, int32_t(sizeof url))) c.path.assign(url);
    }
}

// Replaces what stands before the first slash: with the prefix "B", the path "A/x/y" becomes
// "B/x/y". Paths that are empty or have no slash are left alone.
void VsUserParamSet::rebasePaths(const char* prefix)
{
    if (!prefix) return;
    for (Control& c : controls) {
        if (!c.path[0]) continue;
        const char* slash = strchr(c.path, '/');
        if (!slash) continue;
        // The new text is built in a separate string because slash points into the path that is
        // about to be overwritten.
        std::string text = std::string(prefix) + slash;
        c.path.assign(text.c_str());
    }
}

// Dependents are not owned. One added twice is told twice and has to be removed twice.
void VsUserParamSet::addDependent(Dependent* dependent)
{
    if (!dependent) return;
    if (!dependents) dependents = std::make_unique<std::vector<Dependent*>>();
    dependents->push_back(dependent);
}

void VsUserParamSet::removeDependent(Dependent* dependent)
{
    if (!dependents) return;
    auto it = std::find(dependents->begin(), dependents->end(), dependent);
    if (it != dependents->end()) dependents->erase(it);
    if (dependents->empty()) dependents.reset();
}

bool VsUserParamSet::restore(IPresetRestoreCallback& element)
{
    if (elementIs(element, "Param")) {
        Control& c = controls[intAttribute(element, "idx", 0, kControls - 1)];
        c.target = intAttribute(element, "target", -1, 65535);
        // A missing name or patch attribute leaves the current text in place.
        if (const char* n = findAttribute(element, "name")) c.name.assign(n);
        if (const char* p = findAttribute(element, "patch")) c.path.assign(p);
        // The kind is stored as an unsigned number: -1 is written as 65535 and comes back as -1
        // through the two casts.
        c.kind = int16_t(uint16_t(intAttribute(element, "type", 0, 65535)));
    } else if (elementIs(element, "ParamCurve")) {
        int32_t i = intAttribute(element, "idx", 0, kControls - 1);
        getCurve(i, true)->restore(element);
    }
    return true;
}

void VsUserParamSet::store(IPresetStoreCallback& writer) const
{
    for (int32_t i = 0; i < kControls; ++i) {
        const Control& c = controls[i];
        PresetElementBuilder b;
        b.addInt("idx", i);
        b.addInt("target", c.target);
        b.add("name", c.name);
        b.addInt("type", uint16_t(c.kind));
        b.add("patch", c.path);
        b.write(writer, "Param");
        // The curve follows its Param under the same idx. A control without a target writes none,
        // although the binary chunk still includes it.
        if (c.curve && c.target != -1) c.curve->writeElement(writer, "ParamCurve", i);
    }
}

// The integer after the path says whether a curve follows, and readChunk relies on it to know
// where the next control starts.
bool VsUserParamSet::writeChunk(VstFileStream& stream) const
{
    if (!stream.writeTag(vsTag("VsQC"))) return false;
    VstChunk chunk(stream);
    bool ok = chunk.beginWrite() && stream.writeInt32(1) && stream.writeInt32(kControls);
    for (int32_t i = 0; ok && i < kControls; ++i) {
        const Control& c = controls[i];
        ok = stream.writeInt32(c.target) && stream.writeInt16(c.kind) && stream.writeString(c.name, true) >= 0
             && stream.writeString(c.path, true) >= 0 && stream.writeInt16(c.curve ? 1 : 0);
        if (ok && c.curve) ok = c.curve->write(stream);
    }
    return ok && chunk.endWrite() > 0;
}

bool VsUserParamSet::readChunk(VstFileStream& stream)
{
    int32_t tag = 0;
    if (!stream.readInt32(tag) || tag != vsTag("VsQC")) return false;
    VstChunk chunk(stream);
    if (!chunk.beginRead()) return false;
    int32_t version = 0, n = 0;
    // Ten bytes is the least allowed for a control: 8 for target, kind and curve flag, and 2 for
    // its two strings. The 64-bit product keeps a huge count from wrapping.
    bool ok = stream.readInt32(version) && stream.readInt32(n) && n >= 0 && int64_t(n) * 10 <= chunk.remaining();
    for (int32_t i = 0; ok && i < n; ++i) {
        int32_t target = 0;
        int16_t kind = 0, hasCurve = 0;
        char name[kNameChars + 1];
        char path[kPathChars + 1];
        ok = stream.readInt32(target) && stream.readInt16(kind);
        if (!ok) break;
        vsReadText(stream, name, kNameChars);
        vsReadText(stream, path, kPathChars);
        if (!stream.readInt16(hasCurve)) {
            ok = false;
            break;
        }
        if (i >= kControls) {
            if (hasCurve) {
                // Controls beyond the fixed number are dropped, but a curve must still be read to
                // reach the control after it.
                VsParamCurve dropped;
                ok = dropped.read(stream);
            }
            continue;
        }
        Control& c = controls[i];
        c.target = target;
        c.kind = kind;
        c.name.assign(name);
        c.path.assign(path);
        // The fields before this are already stored, so a failure here or later leaves the
        // controls read so far changed.
        if (hasCurve) ok = getCurve(i, true)->read(stream);
    }
    chunk.skipToEnd();
    return ok;
}
