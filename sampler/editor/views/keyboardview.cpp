/*
 * Draws a scrollable keyboard from octave tiles and lays held keys, the last played key, group
 * bars and key marks over them, while turning mouse presses into calls on the player. Setters
 * change per-key arrays and mark the view dirty; draw reads those arrays and clears the flag.
 * Scale and lowest key come from the shared navigation, and takeBitmapSet must follow a change of
 * scale because key sizes are measured from the chosen artwork. The mouse either makes one call
 * and returns, or stays in sweep or glide until the button is let go. Import drags are handed to
 * KeyboardImportFeedback, which in turn asks this view for key shapes.
 */
#include "sampler/editor/views/keyboardview.h"

#include "framework/gui/app/ucontroller.h"
#include "framework/gui/draw/ubitmap.h"
#include "sampler/editor/views/editorviewsupport.h"
#include "sampler/editor/views/keyboardimportfeedback.h"
#include "sampler/pluginui/vstsamplereditor.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

// Left edges of the twelve keys of an octave at 280 pixels an octave.
const char* const kKeyboardNoteNames[12] = { "C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B" };

// One pause function for all keyboard views; while it is null, the controller does the sleeping.
KeyboardView::SleepFunction keyboardSleep = nullptr;

void keyboardPause(int32_t ms)
{
    if (keyboardSleep)
        keyboardSleep(ms);
    else if (gController)
        gController->sleep(ms);
}

// Height of the tiles, the black keys and the pressed white keys' lower part.
constexpr int32_t kTileHeight = 80;
constexpr int32_t kBlackHeight = 50;

// The artwork of one size: a tile of one octave from C, a held white key
// (the part below the black keys) and a held black key.
CBitmap* drawKeyboardBitmap(int32_t index)
{
    // The index counts three sizes within three kinds, the order takeBitmapSet relies on: 0 to 2
    // are tiles, 3 to 5 held white keys, 6 to 8 held black keys. At the three scales a white key
    // is 10, 20 or 40 pixels wide and a black one 6, 12 or 24.
    const int32_t band = index % 3;
    const int32_t kind = index / 3;
    const double scale = band == 0 ? 0.25 : band == 1 ? 0.5 : 1.0;
    const int32_t white = int32_t(40 * scale);
    const int32_t blackWidth = int32_t(24 * scale);
    const CColor ivory { 250, 248, 240, 255 };
    const CColor edge { 120, 120, 120, 255 };
    const CColor ebony { 20, 20, 24, 255 };
    if (kind == 0) {
        const int32_t w = int32_t(280 * scale);
        COffscreenContext c(nullptr, w, kTileHeight, ivory);
        c.setFrameColor(edge);
        for (int32_t i = 0; i < 7; ++i) {
            c.moveTo(UPoint(i * white, 0));
            c.lineTo(UPoint(i * white, kTileHeight));
        }
        c.moveTo(UPoint(0, kTileHeight - 1));
        c.lineTo(UPoint(w, kTileHeight - 1));
        // Black keys are painted after the white keys' separating lines, so that they cover the
        // upper part of those lines.
        c.setFillColor(ebony);
        for (int32_t k : { 1, 3, 6, 8, 10 }) {
            const int32_t x = int32_t(KeyPitch::keyEdge(k) * scale) + 1;
            c.fillRect(URect(x, 0, x + blackWidth, kBlackHeight));
        }
        return new CBitmap(c.getBitmap());
    }
    if (kind == 1) {
        // One pixel narrower than the key, which leaves the separating line of the tile visible
        // beside a held key.
        COffscreenContext c(nullptr, std::max(white - 1, 1), kTileHeight - kBlackHeight, CColor { 200, 210, 225, 255 });
        return new CBitmap(c.getBitmap());
    }
    COffscreenContext c(nullptr, blackWidth, kBlackHeight, CColor { 90, 90, 110, 255 });
    return new CBitmap(c.getBitmap());
}

int32_t bitmapWidth(CBitmap* b)
{
    // A missing bitmap and one without a picture both count as width 0, so callers need a single
    // test.
    return b && b->getBitmap() ? b->getBitmap()->getWidth() : 0;
}

int32_t bitmapHeight(CBitmap* b)
{
    return b && b->getBitmap() ? b->getBitmap()->getHeight() : 0;
}

} // namespace

KeyboardView::KeyboardView(const URect& size, IKeyboardPlayer* p, VstSampler* s)
    : KeyboardViewBase(size, p)
    , sampler(s)
{
    for (int32_t i = 0; i < kBitmapCount; ++i) {
        bitmaps[i] = CBitmap::newFromResource(kFirstBitmap + i);
        // Without the skin's or the bundle's picture our own drawing stands in.
        if (bitmaps[i] && bitmapWidth(bitmaps[i]) <= 0) {
            // An object without a usable picture is given back before its slot is filled again;
            // otherwise its reference would be lost.
            bitmaps[i]->decRef();
            bitmaps[i] = nullptr;
        }
        if (!bitmaps[i])
            bitmaps[i] = drawKeyboardBitmap(i);
    }
    setDirty(true);
    // A secondary press opens the key menu here, not the window's.
    setFlag(kSecondaryClicks, true);
    // Needs the filled bitmap array, as it measures the key sizes from it.
    takeBitmapSet();
}

KeyboardView::~KeyboardView()
{
    // The array owns the references. octaveBitmap and the two pressed bitmaps merely point into it
    // and are not released themselves.
    for (CBitmap*& b : bitmaps)
        if (b) {
            b->decRef();
            b = nullptr;
        }
}

void KeyboardView::setSleepFunction(SleepFunction function)
{
    keyboardSleep = function;
}

void KeyboardView::takeBitmapSet()
{
    // Scales up to 0.25 use the small set, up to 0.5 the middle one, and larger ones the full
    // size. With our own full-size drawing the key sizes become 40 by 80 for white and 24 by 50
    // for black.
    const int32_t band = scale <= 0.25 ? 0 : scale <= 0.5 ? 1 : 2;
    octaveBitmap = bitmaps[band];
    pressedWhiteBitmap = bitmaps[3 + band];
    pressedBlackBitmap = bitmaps[6 + band];
    whiteKeyWidth = bitmapWidth(octaveBitmap) / 7.0;
    whiteKeyHeight = bitmapHeight(octaveBitmap);
    blackKeyWidth = bitmapWidth(pressedBlackBitmap);
    blackKeyHeight = bitmapHeight(pressedBlackBitmap);
}

void KeyboardView::noteOnOff(int32_t key, bool on)
{
    // Notes are counted, not flagged: after two note-ons and one note-off the key still shows as
    // held. A surplus note-off leaves the count at 0, and a key outside 0 to 127 is counted at the
    // nearest end.
    key = std::clamp(key, 0, 127);
    if (on)
        ++noteCount[key];
    else if (noteCount[key] > 0)
        --noteCount[key];
    editorviews::markDirty(this);
}

void KeyboardView::allNotesOff()
{
    std::fill(std::begin(noteCount), std::end(noteCount), 0);
    editorviews::markDirty(this);
}

void KeyboardView::setPlayedKey(int32_t key)
{
    if (key == playedKey)
        return;
    playedKey = key;
    editorviews::markDirty(this);
}

void KeyboardView::clearKeyGroups()
{
    std::fill(std::begin(keyGroup), std::end(keyGroup), 0);
}

void KeyboardView::setKeyGroup(int32_t key, int64_t group)
{
    if (key < 0 || key > 127)
        return;
    // A group above 0 gets a bar; neighbouring keys with the same number share one.
    keyGroup[key] = group;
    editorviews::markDirty(this);
}

void KeyboardView::clearKeyMarks()
{
    std::fill(std::begin(keyMark), std::end(keyMark), int8_t(0));
    editorviews::markDirty(this);
}

void KeyboardView::setKeyMark(int32_t key, int8_t mark)
{
    if (key < 0 || key > 127)
        return;
    // The sign picks the kind of mark, as markText spells it; 0 means no mark.
    keyMark[key] = mark;
    editorviews::markDirty(this);
}

void KeyboardView::setUsedKeyColours(const CColor& first, const CColor& second)
{
    usedKeyColour1 = first;
    usedKeyColour2 = second;
    editorviews::markDirty(this);
}

void KeyboardView::getNavigation(NavigationState& state)
{
    state = NavigationState { offset, 1.0, zoom, 1.0 };
}

void KeyboardView::setNavigation(const NavigationState& state)
{
    const int32_t oldLowest = lowestKey;
    const double oldScale = scale;
    KeyPitch::setNavigation(state, size.getWidth(), true);
    // Run before the comparison below, so that the key sizes match the scale even when no redraw
    // is asked for.
    takeBitmapSet();
    // The key-zone view's edge scroll asks again and again at the end of the range.
    if (lowestKey == oldLowest && scale == oldScale)
        return;
    editorviews::markDirty(this);
    invalidate();
}

std::string KeyboardView::markText(int32_t mark, double scale)
{
    char text[16] = {};
    // The text shrinks with the keys: mark 3 reads "k", "k3" or "ks3" from small to large scale,
    // mark -3 reads "r", "kr" or "kr3". Mark 0 gives an empty text.
    if (mark > 0) {
        if (scale < 0.5)
            std::snprintf(text, sizeof text, "k");
        else if (scale < 1.0)
            std::snprintf(text, sizeof text, "k%d", int(mark));
        else
            std::snprintf(text, sizeof text, "ks%d", int(mark));
    } else if (mark < 0) {
        if (scale < 0.5)
            std::snprintf(text, sizeof text, "r");
        else if (scale < 1.0)
            std::snprintf(text, sizeof text, "kr");
        else
            std::snprintf(text, sizeof text, "kr%d", int(-mark));
    }
    return text;
}

int32_t KeyboardView::keyAtPoint(const UPoint& p, int32_t* velocity)
{
    int32_t key;
    // The keyboard has two rows. Down to the black keys' lower edge xToLane decides; below it a
    // black key found by xToKey is replaced by the white key to its left, so the lower row yields
    // no black key.
    if (p.y < blackKeyHeight) {
        key = xToLane(p.x);
    } else {
        key = xToKey(p.x);
        if (isBlackKey(key))
            --key;
    }
    key = std::min(key, 127);
    if (velocity) {
        // Velocity grows downwards and is full ten pixels above the black keys' lower edge. With
        // black keys 50 high, y 20 gives 63, and y 40 or more gives 127; at the top edge the clamp
        // lifts 0 to 1.
        const int32_t range = std::max(blackKeyHeight - 10, 1);
        *velocity = std::clamp(int32_t(p.y * 127 / range), 1, 127);
    }
    return key;
}

void KeyboardView::draw(CDrawContext* context)
{
    const int32_t W = bitmapWidth(octaveBitmap);
    const int32_t H = bitmapHeight(octaveBitmap);
    if (W <= 0) {
        // Without a tile there is nothing to draw and the tile loops below could not advance, as
        // they step by W.
        setDirty(false);
        return;
    }
    const int32_t left = size.left;
    const int32_t top = size.top;
    const int32_t width = size.getWidth();
    const int32_t height = size.getHeight();
    octaveWidth = 280.0 * scale;

    // Octave tiles, the first one cut where lowestKey starts.
    const int32_t j0 = lowestKey % 12;
    int32_t x = 0;
    int32_t c = lowestKey;
    if (j0 != 0) {
        const int32_t s = int32_t(KeyPitch::keyEdge(j0) * scale);
        octaveBitmap->draw(context, URect(left, top, left + W - s, top + height), UPoint(s, 0));
        x = W - s;
        // c need not be a C, since the label divides it by 12: with lowest key 41 it becomes 53,
        // and 53 / 12 - 2 gives 2, the octave of key 48, where the next tile starts.
        c = lowestKey + 12;
    }
    const int32_t firstTile = x;
    for (; x < width; x += W)
        octaveBitmap->draw(context, URect(left + x, top, left + std::min(x + W, width), top + H));

    // Octave labels on the full tiles.
    context->setFont(scale >= 0.5 ? 11 : 12);
    context->setFontColor(CColor { 0, 0, 0, 255 });
    for (x = firstTile; x < width; x += W) {
        const URect label(left + x, top + H - 23, left + x + int32_t(whiteKeyWidth), top + H - 10);
        // A label that would reach the right edge ends the row instead of being cut.
        if (label.right >= left + width)
            break;
        char text[16];
        std::snprintf(text, sizeof text, scale >= 0.5 ? "C%d" : "%d", int(c / 12 - 2));
        context->drawString(text, label, 0, 0x11);
        c += 12;
    }

    // Held keys, the played-key dot, group bars and marks.
    context->setFont(12);
    // t is the size of dot and mark. Black keys 6, 12 and 24 wide give 5, 6 and 10.
    int32_t t = blackKeyWidth / 2;
    if (scale <= 0.25)
        t += 2;
    else if (scale > 0.5)
        t -= 2;
    const int32_t o = scale <= 0.25 ? 1 : 2;
    double kx = 0.0;
    int64_t barGroup = 0;
    int32_t bars = 0;
    UPoint pen;
    for (int32_t k = lowestKey;; ++k) {
        // kx holds the width of the octaves passed. Starting on a C adds nothing, because the
        // first key stands at 0.
        if (k > lowestKey && k % 12 == 0)
            kx += octaveWidth;
        const double xk = kx + scale * KeyPitch::keyEdge(k % 12) - scale * KeyPitch::keyEdge(lowestKey % 12);
        if (xk + whiteKeyWidth >= width)
            break;
        // Past key 127 the arrays end, so the pass stops here; the loop itself runs on until the
        // position reaches the right edge.
        if (k > 127) {
            barGroup = 0;
            continue;
        }
        const bool black = isBlackKey(k);
        const int32_t rx = int32_t(xk + 0.5);
        if (noteCount[k] > 0) {
            if (!black) {
                const int32_t hw = bitmapHeight(pressedWhiteBitmap);
                pressedWhiteBitmap->draw(context, URect(left + rx, top + whiteKeyHeight - hw,
                                                        left + int32_t(rx + whiteKeyWidth), top + whiteKeyHeight));
            } else {
                // The one-pixel shift matches the place of the black keys in the tile we draw
                // ourselves.
                pressedBlackBitmap->draw(context,
                                         URect(left + rx + 1, top, left + rx + 1 + blackKeyWidth, top + blackKeyHeight));
            }
        }
        if (k == playedKey) {
            URect dot(0, 0, t, t);
            if (!black)
                dot.offset(int32_t((whiteKeyWidth - t) * 0.5 - o + 2), whiteKeyHeight - t - 3);
            else
                dot.offset((blackKeyWidth - t) / 2 - o + 4, blackKeyHeight - t - 3);
            dot.offset(int32_t(xk) + left, top);
            context->setFillColor(CColor { 0, 0, 255, 255 });
            context->fillEllipse(dot);
            dot.offset(-1, -1);
            // The lighter disc lies one pixel up and left of the blue one, which shows as its rim.
            // Its brightness follows the velocity: 127 adds 21 to each colour part, 1 takes away
            // 20.
            const int32_t shade = (playedVelocity - 63) / 3;
            context->setFillColor(CColor { uint8_t(std::clamp(95 + shade, 0, 255)),
                                           uint8_t(std::clamp(175 + shade, 0, 255)),
                                           uint8_t(std::clamp(211 + shade, 0, 255)), 255 });
            context->fillEllipse(dot);
        }
        if (keyGroup[k] > 0) {
            const int32_t n = k % 12;
            const int32_t half = blackKeyWidth / 2;
            int32_t from, to;
            if (black) {
                from = rx + 2;
                to = rx + 2 + blackKeyWidth - 1;
            } else {
                // Bars stay clear of the neighbouring black keys: a white key's part is cut by
                // half a black key on each side that has one. C and F have none on the left, E and
                // B none on the right.
                from = n == 0 || n == 5 ? rx + 2 : rx + half;
                to = n == 4 || n == 11 ? int32_t(rx + whiteKeyWidth - 1) : int32_t(rx + whiteKeyWidth - half);
            }
            // A new group puts the pen down afresh and takes the other colour. Within a group the
            // line goes on from where the last key's part ended, which closes the gaps between
            // keys.
            if (keyGroup[k] != barGroup) {
                barGroup = keyGroup[k];
                pen = UPoint(left + from, top + 1);
                context->setFrameColor(bars++ % 2 == 0 ? usedKeyColour1 : usedKeyColour2);
            }
            context->setLineWidth(3);
            context->moveTo(pen);
            pen = UPoint(left + to, top + 1);
            context->lineTo(pen);
            context->setLineWidth(1);
        } else {
            // A key without a group ends the bar, so the same group further right starts a new
            // one.
            barGroup = 0;
        }
        if (keyMark[k] != 0) {
            URect box(0, 0, t + 2, t);
            // A white key carries its mark just below the black keys, a black key near its own
            // lower end and in a lighter colour.
            if (!black) {
                box.offset(int32_t((whiteKeyWidth - t) * 0.5), blackKeyHeight - 1);
                box.offset(int32_t(xk) - o, 0);
                context->setFontColor(CColor { 50, 50, 50, 255 });
            } else {
                box.offset((blackKeyWidth - t) / 2, blackKeyHeight);
                box.offset(int32_t(xk) - o + 3, -t - 15);
                context->setFontColor(CColor { 210, 210, 210, 255 });
            }
            box.offset(left, top);
            context->drawString(markText(keyMark[k], scale).c_str(), box, 0, 0);
        }
    }
    setDirty(false);
}

void KeyboardView::mouse(CDrawContext* context, const UPoint& where)
{
    const UPoint p = editorviews::toLocal(this, where);
    int32_t velocity = 1;
    const int32_t key = keyAtPoint(p, &velocity);
    const int32_t buttons = context->getClickButtons();
    if (player) {
        // The order of these tests settles combinations: Control or the secondary button wins over
        // everything, and Shift is tested before the sweeps, so Shift with Command and Option
        // selects zones. The menu gets the point as it came in, not the local one.
        if (buttons & (kButtonSecondary | kButtonControl)) {
            player->showZoneMenu(where, key, velocity);
            return;
        }
        if ((buttons & kButtonOption) && !(buttons & kButtonCommand)) {
            player->setRootKey(key);
            return;
        }
        if (buttons & kButtonShift) {
            player->selectZonesAtKey(key, (buttons & kButtonCommand) != 0, true);
            return;
        }
        if ((buttons & kButtonCommand) && (buttons & kButtonOption)) {
            sweep(context, key, velocity, true);
            return;
        }
        if (buttons & kButtonCommand) {
            sweep(context, key, velocity, false);
            return;
        }
        // glide expects this note to be sounding already and sends its note-off.
        player->playNote(key, velocity, true);
    }
    // Without a player the dot still follows the pointer, but no notes are sent.
    glide(context, key, velocity);
}

void KeyboardView::sweep(CDrawContext* context, int32_t key, int32_t velocity, bool velocities)
{
    // The first key with the press's own button, so that a quick click plays it.
    int32_t buttons = context->getClickButtons();
    // Needs a player, which the caller has tested. The button is read again after each key, so
    // letting go takes effect once the current key is finished.
    while (key <= 127 && (buttons & kButtonPrimary)) {
        if (velocities) {
            playedKey = key;
            // Eleven notes a key: velocity 1, then 12, 25, 38 and so on up to 114 and 127; the
            // next step, 139, ends the loop. With 150 ms for each note a key takes about 1.65
            // seconds.
            for (int32_t i = 0, v = 1; v <= 127; ++i, v = int32_t(float(i) * 12.7f)) {
                player->playNote(key, v, true);
                playedVelocity = v;
                editorviews::markDirty(this);
                // The idle step comes before the pause, so that the dot is redrawn while the note
                // sounds and not after it.
                editorviews::trackStep(this);
                keyboardPause(150);
                player->playNote(key, v, false);
            }
        } else {
            player->playNote(key, velocity, true);
            playedKey = key;
            playedVelocity = velocity;
            editorviews::markDirty(this);
            editorviews::trackStep(this);
            keyboardPause(500);
            player->playNote(key, velocity, false);
        }
        ++key;
        buttons = context->getMouseButtons();
    }
}

void KeyboardView::glide(CDrawContext* context, int32_t key, int32_t velocity)
{
    playedKey = key;
    playedVelocity = velocity;
    editorviews::markDirty(this);
    while (context->getMouseButtons() & kButtonPrimary) {
        // One idle pass each round, also off the keys, so the loop never spins.
        if (!editorviews::trackStep(this))
            break;
        const UPoint p = editorviews::pointerIn(this, context);
        // Beside the keyboard the last note keeps sounding. Above or below it the key still
        // follows x, and the clamp in keyAtPoint keeps the velocity within 1 to 127.
        if (p.x < 0 || p.x >= size.getWidth())
            continue;
        int32_t w = velocity;
        const int32_t q = keyAtPoint(p, &w);
        playedVelocity = w;
        velocity = w;
        if (q != key) {
            if (player) {
                // The old key's note-off goes out before the new key's note-on, so one note of the
                // glide sounds at a time.
                player->playNote(key, w, false);
                player->playNote(q, w, true);
            }
            playedKey = q;
            key = q;
            editorviews::markDirty(this);
        }
    }
    // Reached on release and when the loop breaks off, so the last note is ended either way.
    // playedKey stays set, and the dot remains on the last key.
    if (player)
        player->playNote(key, velocity, false);
}

bool KeyboardView::onWheel(CDrawContext* context, const UPoint& where, float distance)
{
    (void)context;
    // Scrolling and zooming are left to the player; without one the wheel counts as not handled.
    return player ? player->wheel(where, distance) : false;
}

bool KeyboardView::onDrop(void** paths, int32_t count, int32_t type, const UPoint& where)
{
    (void)paths;
    (void)count;
    (void)type;
    (void)where;
    // Plain file paths are refused here; import items arrive through the other onDrop.
    return false;
}

void KeyboardView::getTooltip(FTypes::String& out, const FTypes::Point& p)
{
    // Cleared first, so a point outside the view yields an empty text. The text is kept in a
    // member, which outlives this call.
    tooltipText.clear();
    const UPoint local(p.x, p.y);
    auto* feedback = editorviews::currentImportDrag<KeyboardImportFeedback>(this);
    if (feedback && local.x >= 0 && local.y >= 0 && local.x < size.getWidth() && local.y < size.getHeight()) {
        // While import items are dragged over us: what the drop will do.
        tooltipText = feedback->describe();
    } else if (local.x >= 0 && local.y >= 0 && local.x < size.getWidth() && local.y < size.getHeight()) {
        const int32_t k = keyAtPoint(local);
        char text[48];
        // Key 60 reads "Key: C3 (60)".
        std::snprintf(text, sizeof text, "Key: %s%d (%d)", kKeyboardNoteNames[k % 12], int(k / 12 - 2), int(k));
        tooltipText = text;
    }
    out = tooltipText.c_str();
}

URect KeyboardView::keyRect(int32_t key)
{
    // In the view's own coordinates. The rectangle runs down the whole keyboard for a black key
    // too, but is then only as wide as the black key.
    const int32_t left = int32_t(keyToX(key));
    const int32_t width = isBlackKey(key) ? blackKeyWidth : int32_t(whiteKeyWidth);
    return URect(left, 0, left + width, bitmapHeight(octaveBitmap) - 2);
}

bool KeyboardView::keyRangeOutline(int32_t low, int32_t high, std::vector<FTypes::Point>& polygon, int32_t i)
{
    // The points run down the left side, along the bottom and up the right side; the top edge is
    // left to whoever closes the polygon. i shrinks the shape on all sides, so insets 1 and 2 give
    // nested frames. For a C alone at x 0, inset 1 and our full-size artwork they are (1,1),
    // (1,77), (38,77), (38,50), (28,50), (28,1), the step leaving room for C#.
    polygon.clear();
    if (high < 0)
        high = low;
    auto X = [&](int32_t key) { return int32_t(keyToX(key)); };
    auto add = [&](int32_t x, int32_t y) { polygon.emplace_back(x, y); };
    const int32_t L = i + X(low);
    const int32_t wk = int32_t(whiteKeyWidth);
    const int32_t bk = blackKeyWidth;
    const int32_t hb = bitmapHeight(pressedBlackBitmap) - 1;
    const int32_t wb = bitmapHeight(octaveBitmap) - 2 - i;
    auto leftNotch = [](int32_t key) { return key > 0 && isBlackKey(key - 1); };
    auto rightNotch = [](int32_t key) { return key < 127 && isBlackKey(key + 1); };
    if (isBlackKey(low)) {
        add(L + 1, i);
        add(L + 1, hb - i);
        // A single black key is a plain rectangle that ends above the white keys' lower part.
        if (high == low) {
            const int32_t x = bk + X(low) - i - 1;
            add(x, hb - i);
            add(x, i);
            return true;
        }
        // A range starting on a black key widens below it only from the next white key's left
        // edge, since the white key to the left is not part of it.
        const int32_t x1 = int32_t(i + keyToX(low + 1));
        add(x1, hb - i);
        add(x1, wb);
    } else if (leftNotch(low)) {
        // The black key to the left covers about half its width of this key, so the outline starts
        // beside it and moves out to the key's full width below it.
        const int32_t x = L - 1 + bk / 2;
        add(x, i);
        add(x, i + hb);
        add(L, i + hb);
        add(L, wb);
    } else {
        add(L, i);
        add(L, wb);
    }
    const int32_t R = X(high);
    if (!isBlackKey(high) && rightNotch(high)) {
        const int32_t xr = wk + R - i - 1;
        // The black key's other half is taken as bk - bk / 2, so that both halves add up to the
        // whole for an odd width.
        const int32_t xn = wk + R - (bk - bk / 2) - i + 1;
        add(xr, wb);
        add(xr, i + hb);
        add(xn, i + hb);
        add(xn, i);
    } else if (!isBlackKey(high)) {
        add(wk + R - i - 1, wb);
        add(wk + R - i - 1, i);
    } else {
        // A range ending on a black key follows the right edge of the white key before it, then
        // steps out to the black key's own right edge.
        const int32_t xe = int32_t(keyToX(high - 1) + wk - i - 1);
        add(xe, wb);
        add(xe, hb - i);
        add(bk + R - i - 1, hb - i);
        add(bk + R - i - 1, i);
    }
    return true;
}

bool KeyboardView::onDragOver(const FTypes::Point& p, CmObject* drag)
{
    (void)p;
    return editorviews::acceptImportDrag<KeyboardImportFeedback>(drag, sampler);
}

int32_t KeyboardView::onDrop(const FTypes::Point& p, CmObject* drag)
{
    (void)p;
    // The point is not needed: the import uses the options chosen at the last drawing of the drag.
    return editorviews::dropImport<KeyboardImportFeedback>(this, drag);
}
