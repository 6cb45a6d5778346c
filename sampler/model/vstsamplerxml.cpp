/*
 * Turns sample zones into exchange text and builds zones back from it. Writing is a chain of
 * appends to one string: header, a region per zone, then the footer that closes the root tag.
 * Reading is driven by the tokenizer, which hands tags to onElement and text to onText; walk
 * recurses into an element's content while destination, loop and inSegment tell nested calls where
 * they are. Values collect in one RegionState and reach a zone only when the region's content has
 * ended, in finishRegion and then applyRegion. Some attributes are read by position, so their
 * written order matters.
 */
#include "sampler/model/vstsamplerxml.h"

#include "sampler/files/vstpath.h"
#include "sampler/model/vstsamplerpatch.h"
#include "sampler/model/vstsamplespool.h"
#include "sampler/voicedata/multipointenvelope.h"

#include <algorithm>
#include <cerrno>
#include <cstdarg>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Frequency of key 0, the base from which keyOfPitch counts octaves.
constexpr double kVstXmlKeyZeroHz = 8.1758;

// lo + floor(value × (hi − lo) + 0.99999); hi at or above 1.
int32_t vstXmlToInt(double value, int32_t lo, int32_t hi)
{
    // Written as a negated test so that NaN also ends here and never reaches the integer cast.
    if (!(value < 1.0)) return hi;
    if (value < 0.0) value = 0.0;
    // Rounds up, with 0.00001 of slack so that a value made by vstXmlToNorm comes back as the same
    // integer despite float error. For -100 to 100, 0.5 gives floor(100.99999) = 100 and so 0,
    // while 0.501 gives floor(101.19999) = 101 and so 1.
    return lo + int32_t(std::floor(value * double(hi - lo) + 0.99999));
}

// A frame position as the text's "%d": held to the 32-bit range, 0 for NaN.
int32_t vstXmlFrame(double frame)
{
    // NaN fails this comparison as well as values at or below the minimum; the second test then
    // tells the two apart.
    if (!(frame > double(INT32_MIN))) return frame < 0 ? INT32_MIN : 0;
    if (frame >= double(INT32_MAX)) return INT32_MAX;
    return int32_t(frame);
}

// Inverse of vstXmlToInt: maps lo..hi onto 0..1 and holds anything outside to the ends, so 64 in
// 0..127 gives about 0.504. The difference is taken only after both bounds are checked, which
// keeps it within the range's width.
float vstXmlToNorm(int32_t x, int32_t lo, int32_t hi)
{
    if (x <= lo) return 0.0f;
    if (x >= hi) return 1.0f;
    return float(double(x - lo) / double(hi - lo));
}

// The format attribute lets the compiler check the arguments against the format string.
void vstXmlPrintf(std::string& out, const char* format, ...) __attribute__((format(printf, 2, 3)));

// Appends one formatted line of at most 255 characters; anything longer is cut. Text of unknown
// length, such as names and paths, therefore goes through appendEscaped instead.
void vstXmlPrintf(std::string& out, const char* format, ...)
{
    char line[256];
    va_list args;
    va_start(args, format);
    const int n = std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    // vsnprintf answers the length the full text would have had, which can exceed the buffer, so
    // the count is held to what was really stored.
    if (n > 0) out.append(line, size_t(std::min(n, int(sizeof line) - 1)));
}

// "%d" for outside text: leading blanks, a sign and digits; values past the
// 32-bit range are clamped. False when no digit comes.
bool vstXmlParseInt(const char* text, int32_t& out)
{
    if (!text) return false;
    errno = 0;
    char* stop = nullptr;
    const long long v = std::strtoll(text, &stop, 10);
    if (stop == text) return false;
    // strtoll itself saturates at the 64-bit limits, so a number of any length ends at the nearest
    // 32-bit bound. Text after the digits is ignored: "12abc" gives 12.
    out = int32_t(std::clamp<long long>(v, INT32_MIN, INT32_MAX));
    return true;
}

// Reads a leading decimal number. On missing, non-numeric, infinite or NaN text it answers false
// and leaves out untouched, so the caller's "not given" value survives.
bool vstXmlParseDouble(const char* text, double& out)
{
    if (!text) return false;
    char* stop = nullptr;
    const double v = std::strtod(text, &stop);
    if (stop == text || !std::isfinite(v)) return false;
    out = v;
    return true;
}

// Words for the sustain loop modes; onElement maps them back to the same numbers. Mode 1 and any
// unknown mode are written as "continuous".
const char* vstXmlSustainMode(int32_t mode)
{
    switch (mode) {
    case 2: return "single";
    case 3: return "oneShot";
    case 4: return "reverse";
    default: return "continuous";
    }
}

// Writes one loop element. Release loops know only two words, so a release mode other than 1 is
// written as "single".
void vstXmlAppendLoop(std::string& out, const VstSampleLoop& loop, bool release)
{
    // Mode 0 means no loop, and a loop without length is treated the same: nothing is written, and
    // the reader then sets mode 0.
    if (loop.mode == 0 || loop.start == loop.end) return;
    if (release)
        vstXmlPrintf(out, "<loop type=\"release\" mode=\"%s\">\r", loop.mode == 1 ? "continuous" : "single");
    else
        vstXmlPrintf(out, "<loop type=\"sustain\" mode=\"%s\">\r", vstXmlSustainMode(loop.mode));
    vstXmlPrintf(out, "\t<start>%d</start>\r", vstXmlFrame(loop.start));
    // The zone's loop end is exclusive while the text names the last frame inside the loop: an end
    // of 200 is written as 199, and onText adds the 1 back. The subtraction runs in double so that
    // the lowest 32-bit value cannot overflow.
    vstXmlPrintf(out, "\t<end>%d</end>\r", vstXmlFrame(double(vstXmlFrame(loop.end)) - 1.0));
    vstXmlPrintf(out, "\t<fade>%d</fade>\r", loop.fade);
    out += "</loop>\r";
}

} // namespace

namespace VstExchangeXml {

// Each key is a factor of 2^(1/12) from its neighbour, so key 81, twelve above 69, gives about 880
// Hz.
float pitchOfKey(int32_t key)
{
    return 440.0f * std::exp(float(key - 69) * std::log(2.0f) / 12.0f);
}

// Maps a frequency to a key by splitting it into whole octaves above key 0 and quarter tones
// within the octave. The result can pass 127 for high frequencies; applyRegion caps it.
int32_t keyOfPitch(double pitch)
{
    const double f0 = kVstXmlKeyZeroHz;
    // Up to 1 Hz below key 0 still counts as key 0. NaN and infinity answer -1, like a pitch that
    // is too low.
    if (!(pitch >= f0 - 1.0) || !std::isfinite(pitch)) return -1;
    if (pitch < f0) return 0;
    const double o = std::log2(pitch / f0);
    // Bounds the octave count before it is cast and multiplied by 12.
    if (o > 64.0) return 127;
    const int32_t octave = int32_t(o);
    // Quarter tones, 24 to the octave, absorb rounding in the logarithm: an exact semitone k lands
    // on 2k or just below it on 2k - 1, and (h + 1) / 2 gives k for both. For 440 Hz the octave is
    // 5 and h is 18 or 17, so the key is 60 + 9 = 69.
    const int32_t h = int32_t((o - octave) * 24.0);
    // The last quarter tone of an octave belongs to the first key of the next.
    if (h >= 23) return 12 * (octave + 1);
    return 12 * octave + (h + 1) / 2;
}

void appendEscaped(std::string& out, const char* text)
{
    // Null text appends nothing, which leaves an empty element or attribute.
    if (!text) return;
    for (const char* p = text; *p; ++p) {
        const unsigned char c = static_cast<unsigned char>(*p);
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        case '\t':
        case '\n':
        // Written as numeric references because an XML reader normalizes raw tabs and line breaks
        // in attributes to spaces, which would change a name.
        case '\r': vstXmlPrintf(out, "&#%d;", int(c)); break;
        default:
            // Other control characters have no place in XML 1.0 at all.
            if (c >= 0x20 && c != 0x7F) out += char(c);
            break;
        }
    }
}

// The token is escaped here, and the result is finished markup that appendHeader inserts as it
// stands.
std::string originatorLine(const char* originatorToken)
{
    std::string line = "<originator>Brisel ";
    appendEscaped(line, originatorToken);
    line += "</originator>";
    return line;
}

// Leaves the root element open: regions follow, and appendFooter must come last to close it.
void appendHeader(std::string& out, const std::string& originator)
{
    out += "<?xml version=\"1.0\"?><vst-xml version=\"1.0\">";
    out += originator;
}

// Writes one zone with the tags and attribute order that onElement expects. The id must stay
// before the name, because the reader takes a region's name from the second attribute only.
void appendRegion(std::string& out, VstSample& zone)
{
    out += "\r";
    vstXmlPrintf(out, "<region id=\"%d\" name=\"", zone.position);
    appendEscaped(out, zone.name);
    out += "\">\r<filename>";
    const VstPath* path = zone.getSamplePath();
    appendEscaped(out, path ? path->getCString() : nullptr);
    out += "</filename>\r";
    vstXmlPrintf(out, "<start>%d</start>\r", vstXmlFrame(zone.sampleStart));
    vstXmlPrintf(out, "<end>%d</end>\r", vstXmlFrame(zone.sampleEnd));
    vstXmlPrintf(out, "<startKey>%d</startKey>\r", zone.keyLow);
    vstXmlPrintf(out, "<endKey>%d</endKey>\r", zone.keyHigh);
    vstXmlPrintf(out, "<startVelocity>%d</startVelocity>\r", zone.velocityLow);
    vstXmlPrintf(out, "<endVelocity>%d</endVelocity>\r", zone.velocityHigh);
    // Pitch repeats the root key as a frequency; when both are present, applyRegion uses rootKey
    // and ignores pitch.
    vstXmlPrintf(out, "<pitch>%f</pitch>\r", double(pitchOfKey(zone.rootKey)));
    vstXmlPrintf(out, "<rootKey>%d</rootKey>\r", zone.rootKey);
    vstXmlAppendLoop(out, zone.activeLoop(false), false);
    vstXmlAppendLoop(out, zone.activeLoop(true), true);
    const int32_t cent = vstXmlToInt(zone.tuneFine, -100, 100);
    // Tuning is written only when it differs from the neutral octave 5, coarse 0 and cent 0. The
    // octave goes out relative to 5, so a stored 6 becomes 1, and applyRegion adds the 5 again.
    if (zone.octave != 5 || zone.coarse != 0 || cent != 0)
        vstXmlPrintf(out, "<tune octave=\"%d\" coarse=\"%d\" cent=\"%d\"/>\r", zone.octave - 5, zone.coarse, cent);
    const uint8_t* playIf = zone.triggerCondition;
    // The trigger rules are left out when they hold 1, 0, 0, 0, so a reader sees no plexor element
    // and keeps the zone's own rules.
    if (!(playIf[0] == 1 && playIf[1] == 0 && playIf[2] == 0 && playIf[3] == 0)) {
        vstXmlPrintf(out, "<plexor logic=\"%d\">\r", int(zone.triggerLogic));
        // The index is written first in both element kinds, because the reader ignores attributes
        // that come before it.
        for (int32_t i = 0; i < 3; ++i)
            vstXmlPrintf(out, "\t<condition index=\"%d\" value=\"%d\" min=\"%d\" max=\"%d\"/>\r", i,
                int(zone.triggerController[i]), vstXmlToInt(zone.triggerLow[i], 0, 127),
                vstXmlToInt(zone.triggerHigh[i], 0, 127));
        for (int32_t i = 0; i < 4; ++i) {
            if (playIf[i] == 0) continue;
            // Only the first three rules have a stored combination with the next; the fourth is
            // written with "AND".
            const int32_t combination = i < 3 ? zone.triggerBool[i] : 0;
            const char* word = combination == 1 ? "OR" : combination == 2 ? "AND NOT" : "AND";
            vstXmlPrintf(out, "\t<playif index=\"%d\" value=\"%d\" boolean=\"%s\"/>\r", i, int(playIf[i]), word);
        }
        out += "</plexor>\r";
    }
    out += "</region>\r";
}

void appendFooter(std::string& out)
{
    out += "</vst-xml>";
}

} // namespace VstExchangeXml

VstSamplerXMLParser::VstSamplerXMLParser(VstSamplerPatch* target, const char* text, int32_t length,
    const VstZoneRanges* given, bool merge)
    : XmlSmallTokenizer(text, length)
    , target(target)
    , merge(merge)
{
    // Without given ranges the defaults stay: key -1, meaning no key to place at, and velocities 0
    // to 127.
    if (given) ranges = *given;
}

bool VstSamplerXMLParser::onText(const char* text)
{
    // Text outside every element has no name to go by and is skipped.
    if (!element || !text) return true;
    const char* e = element;
    if (inSegment) return true; // a segment's values are dropped
    if (std::strcmp(e, "filename") == 0) {
        region.path = text;
    } else if (loop && (std::strcmp(e, "start") == 0 || std::strcmp(e, "end") == 0)) {
        int32_t v = 0;
        if (!vstXmlParseInt(text, v)) v = 0;
        if (e[0] == 's')
            loop->start = v;
        else
            loop->end = double(v) + 1.0;
    } else if (loop && std::strcmp(e, "fade") == 0) {
        vstXmlParseInt(text, loop->fade);
    } else if (std::strcmp(e, "start") == 0) {
        // From here on, unreadable text leaves the field at its default, which applyRegion takes
        // as not given where that default is negative.
        vstXmlParseInt(text, region.start);
    } else if (std::strcmp(e, "end") == 0) {
        vstXmlParseInt(text, region.end);
    } else if (std::strcmp(e, "pitch") == 0) {
        vstXmlParseDouble(text, region.pitch);
    } else if (std::strcmp(e, "volume") == 0) {
        vstXmlParseDouble(text, region.volume);
    } else if (std::strcmp(e, "rootKey") == 0) {
        vstXmlParseInt(text, region.rootKey);
    } else if (std::strcmp(e, "startKey") == 0) {
        vstXmlParseInt(text, region.keyLow);
    } else if (std::strcmp(e, "endKey") == 0) {
        vstXmlParseInt(text, region.keyHigh);
    } else if (std::strcmp(e, "startVelocity") == 0) {
        vstXmlParseInt(text, region.velocityLow);
    } else if (std::strcmp(e, "endVelocity") == 0) {
        vstXmlParseInt(text, region.velocityHigh);
    }
    // vRefNum, parID, name, length and everything unknown: read and dropped.
    return true;
}

// Runs the nested parse for one element. The name is copied, up to 63 characters, so that element
// stays valid for the whole of it, and the outer name is put back afterwards so that text
// following a child belongs to the parent again.
void VstSamplerXMLParser::walk(const char* name, bool isEmpty)
{
    if (isEmpty) return;
    char own[64];
    std::snprintf(own, sizeof own, "%s", name);
    const char* outer = element;
    element = own;
    // A failure inside ends this element's content only; the enclosing walk goes on.
    parseContent(own);
    element = outer;
}

bool VstSamplerXMLParser::onElement(
    const char* name, bool isEmpty, int32_t count, const char* const* names, const char* const* values)
{
    if (std::strcmp(name, "region") == 0) {
        // Clears everything from the previous region, so no value can carry over into this one.
        region = RegionState();
        loop = nullptr;
        // The first attribute decides: type="join" marks a region that finishRegion discards,
        // otherwise a name in second place is kept. hasName lets an empty name still be applied.
        if (count >= 1 && std::strcmp(names[0], "type") == 0 && std::strcmp(values[0], "join") == 0) {
            region.join = true;
        } else if (count >= 2 && std::strcmp(names[1], "name") == 0) {
            region.name = values[1];
            region.hasName = true;
        }
        walk(name, isEmpty);
        // Called for an empty region tag too, so its attributes alone are enough to make a zone.
        finishRegion();
    } else if (std::strcmp(name, "folder") == 0) {
        VstSamplerPatch* before = destination;
        // The outermost folder is the target patch itself; only folders nested in it create new
        // ones.
        VstSamplerPatch* folder = destination ? destination->newFolder() : target;
        // A full folder keeps its regions at the enclosing level.
        if (!folder) folder = destination ? destination : target;
        // When no new folder could be made, folder equals the enclosing one, and its name must not
        // be overwritten.
        if (count >= 1 && std::strcmp(names[0], "name") == 0 && folder != before) folder->setName(values[0]);
        destination = folder;
        walk(name, isEmpty);
        destination = before;
    } else if (std::strcmp(name, "loop") == 0) {
        int32_t which = 0;
        if (count >= 1 && std::strcmp(names[0], "type") == 0 && std::strcmp(values[0], "release") == 0) which = 1;
        LoopState& record = region.loops[which];
        // The mere presence of the tag turns the loop on: a missing or unknown mode counts as
        // continuous.
        record.mode = 1;
        if (count >= 2 && std::strcmp(names[1], "mode") == 0) {
            const char* m = values[1];
            if (std::strcmp(m, "single") == 0)
                record.mode = 2;
            else if (std::strcmp(m, "oneShot") == 0)
                record.mode = 3;
            else if (std::strcmp(m, "reverse") == 0)
                record.mode = 4;
        }
        // While loop is set, onText sends start, end and fade to this record; putting the old
        // value back returns those tags to the region.
        LoopState* outer = loop;
        loop = &record;
        walk(name, isEmpty);
        loop = outer;
    } else if (std::strcmp(name, "segment") == 0) {
        // Saved and restored rather than cleared, so leaving a nested segment does not end the
        // outer one.
        const bool outer = inSegment;
        inSegment = true;
        walk(name, isEmpty);
        inSegment = outer;
    } else if (std::strcmp(name, "tune") == 0) {
        for (int32_t i = 0; i < count; ++i) {
            int32_t v = 0;
            if (!vstXmlParseInt(values[i], v)) continue;
            if (std::strcmp(names[i], "octave") == 0)
                region.octave = v;
            else if (std::strcmp(names[i], "coarse") == 0)
                region.coarse = v;
            else if (std::strcmp(names[i], "cent") == 0)
                region.cent = v;
        }
        walk(name, isEmpty);
    } else if (std::strcmp(name, "plexor") == 0) {
        region.triggerSeen = true;
        if (count >= 1 && std::strcmp(names[0], "logic") == 0) vstXmlParseInt(values[0], region.logic);
        walk(name, isEmpty);
    } else if (std::strcmp(name, "condition") == 0 || std::strcmp(name, "playif") == 0) {
        const bool condition = name[0] == 'c';
        int32_t rule = -1;
        for (int32_t i = 0; i < count; ++i) {
            const char* n = names[i];
            int32_t v = 0;
            if (std::strcmp(n, "index") == 0) {
                // Bounds the index before it is used on the arrays: 0 to 2 for conditions, 0 to 3
                // for playif. A bad index drops the rest of the element's attributes.
                if (!vstXmlParseInt(values[i], v) || v < 0 || v > (condition ? 2 : 3)) break;
                rule = v;
            } else if (rule < 0) {
                continue;
            } else if (std::strcmp(n, "boolean") == 0) {
                if (!condition) {
                    const char* b = values[i];
                    // Mirrors the words appendRegion writes: AND is 0, OR is 1, and anything else,
                    // such as "AND NOT", is 2.
                    region.combination[rule] = std::strcmp(b, "AND") == 0 ? 0 : std::strcmp(b, "OR") == 0 ? 1 : 2;
                }
            } else if (vstXmlParseInt(values[i], v)) {
                if (std::strcmp(n, "value") == 0) {
                    if (condition)
                        region.conditionValue[rule] = v;
                    else
                        region.playIf[rule] = v;
                } else if (condition && std::strcmp(n, "min") == 0) {
                    region.conditionMin[rule] = v;
                } else if (condition && std::strcmp(n, "max") == 0) {
                    region.conditionMax[rule] = v;
                }
            }
        }
        walk(name, isEmpty);
    } else {
        walk(name, isEmpty);
    }
    return true;
}

void VstSamplerXMLParser::finishRegion()
{
    if (region.join) {
        region = RegionState();
        return;
    }
    VstSamplerPatch* into = destination ? destination : target;
    VstSample* zone = nullptr;
    VstPath path;
    const bool hasPath = !region.path.empty() && path.setText(region.path.c_str());
    // Copied before the ranges advance below, so a placeholder zone takes this region's key and
    // not the next one's.
    const VstZoneRanges placed = ranges;
    if (hasPath) {
        int32_t count = 0;
        zone = into->importFile(path, ranges, false, count, merge);
        // Each region with a usable path moves the next one a key up, whether or not its import
        // gave a zone: 60 becomes 61, and 127 stays.
        ranges.keyLow = std::clamp(ranges.keyLow + 1, 0, 127);
        ranges.keyHigh = std::clamp(ranges.keyHigh + 1, 0, 127);
        merge = true;
    }
    if (!zone && into->zoneCount < VstSamplerPatch::kMaxZones) {
        // Shown as a missing sample, so the user can search for it; it sits
        // where the file would have gone.
        zone = into->getPool() ? into->getPool()->newSample(into) : nullptr;
        if (zone) {
            zone->setDefaults();
            // A negative key means none was asked for, so the zone keeps the keys setDefaults gave
            // it.
            if (placed.keyLow >= 0) {
                const int32_t key = std::min(placed.keyLow, 127);
                zone->keyLow = zone->keyHigh = zone->rootKey = key;
            }
            zone->velocityLow = std::clamp(placed.velocityLow, 0, 127);
            // The lower bound is the velocity just set, so the range cannot come out reversed.
            zone->velocityHigh = std::clamp(placed.velocityHigh, zone->velocityLow, 127);
            // Taken before addSample, while zoneCount is still the index of the next zone.
            zone->position = into->zoneCount;
            into->addSample(zone);
            if (hasPath) zone->setSamplePath(&path);
        }
    }
    if (zone) {
        applyRegion(zone);
        imported = true;
    }
    region = RegionState();
}

// Copies the collected values onto the zone. Negative defaults mark values the text did not give,
// and for most of those the zone keeps what the import or the defaults set.
void VstSamplerXMLParser::applyRegion(VstSample* zone)
{
    const RegionState& r = region;
    if (r.hasName) zone->setName(r.name.c_str());
    zone->setOffsets(double(std::max(r.start, 0)), double(std::max(r.end, 0)), zone->startRange);
    // A lone startKey makes a single-key zone: 60 gives 60 to 60. A lone endKey keeps the zone's
    // low key and moves only the top.
    if (r.keyLow >= 0 || r.keyHigh >= 0) {
        int32_t low = zone->keyLow, high = zone->keyHigh;
        if (r.keyLow >= 0) {
            low = r.keyLow;
            high = 127;
        }
        if (r.keyHigh >= 0)
            high = r.keyHigh;
        else if (r.keyLow >= 0)
            high = r.keyLow;
        zone->setKeyRange(std::clamp(low, 0, 127), std::clamp(high, 0, 127));
    }
    // Unlike keys, a lone startVelocity opens the range up to 127.
    if (r.velocityLow >= 0) {
        zone->velocityLow = std::clamp(r.velocityLow, 0, 127);
        zone->velocityHigh = 127;
    }
    if (r.velocityHigh >= 0) zone->velocityHigh = std::clamp(r.velocityHigh, 0, 127);
    if (zone->velocityHigh < zone->velocityLow) zone->velocityHigh = zone->velocityLow;
    // Loop points are held to the zone's frames, as a chunk's are; a zone
    // whose end is not known yet, to the frames the text can name.
    const double firstFrame = zone->sampleStart;
    // The maximum with firstFrame keeps the bounds in order, which std::clamp requires.
    const double lastFrame = std::max(zone->sampleEnd > 0 ? zone->sampleEnd : double(INT32_MAX), firstFrame);
    for (int32_t i = 0; i < 2; ++i) {
        const LoopState& l = r.loops[i];
        // Set even when the region has no such loop: mode 0 then turns off any loop the zone
        // already had.
        zone->setLoopMode(i, std::clamp(l.mode, 0, 4));
        if (l.fade >= 0) zone->setLoopFade(i, l.fade);
        if (l.start > -1.0) zone->setLoopStart(i, std::clamp(l.start, firstFrame, lastFrame));
        if (l.end > -1.0) zone->setLoopEnd(i, std::clamp(l.end, firstFrame, lastFrame));
    }
    // The text's volume runs from 0 to 2, so 1.0 becomes 0.5 and anything above 2 is held at 1.0.
    if (r.volume >= 0.0) zone->setParameter(0, float(std::clamp(r.volume / 2.0, 0.0, 1.0)));
    int32_t root = r.rootKey;
    // Pitch serves only when no root key was given; if it is too low for a key, root stays -1 and
    // the zone keeps its own.
    if (root < 0 && r.pitch >= 0.0) root = VstExchangeXml::keyOfPitch(r.pitch);
    if (root >= 0) zone->setParameter(19, vstXmlToNorm(std::min(root, 127), 0, 127));
    // Zero means neutral or not given and leaves the zone's tuning alone. An octave of 1 becomes 6
    // of 10, so 0.6, and 25 cents becomes 125 of 200, so 0.625.
    if (r.octave != 0) zone->setParameter(15, vstXmlToNorm(r.octave + 5, 0, 10));
    if (r.coarse != 0) zone->setParameter(16, vstXmlToNorm(r.coarse, -11, 11));
    if (r.cent != 0) zone->setParameter(17, vstXmlToNorm(r.cent, -100, 100));
    if (r.triggerSeen) {
        for (int32_t i = 0; i < 3; ++i) {
            // The minimum is held at or below the maximum and the maximum at or
            // above the minimum: clear the minimum, then set both.
            zone->setParameter(212 + i, 0.0f);
            zone->setParameter(215 + i, vstXmlToNorm(r.conditionMax[i], 0, 127));
            zone->setParameter(212 + i, vstXmlToNorm(r.conditionMin[i], 0, 127));
            zone->setParameter(218 + i, vstXmlToNorm(r.conditionValue[i], 0, 123));
        }
        for (int32_t i = 0; i < 4; ++i)
            zone->setParameter(221 + i, vstXmlToNorm(r.playIf[i], 0, 7));
        zone->setParameter(225, vstXmlToNorm(r.combination[0], 0, 2));
        zone->setParameter(226, vstXmlToNorm(r.combination[1], 0, 2));
        zone->setParameter(230, vstXmlToNorm(r.combination[2], 0, 2));
        const bool gate = r.conditionValue[0] == 2 || r.conditionValue[1] == 2 || r.conditionValue[2] == 2;
        if (gate) {
            MultiPointEnvelope* env = zone->getAmpEnvelope();
            const int32_t at = std::max<int32_t>(env->getLoopStart(), 0);
            // Both points must exist, since the envelope is rewritten as a pair: one at level 0,
            // then a short rise to full level.
            if (at + 1 < env->getCount()) {
                MpePoint first;
                first.duration = 0.001;
                first.level = 0.0;
                MpePoint second;
                second.duration = 0.01;
                second.level = 1.0;
                env->setPoint(at, &first);
                env->setPoint(at + 1, &second);
            }
        }
    }
}
