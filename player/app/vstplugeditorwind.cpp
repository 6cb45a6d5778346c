/*
 * Runs the window around a plug-in's editor, from opening through size changes to closing. Opening
 * asks the plug-in for its editor's size, builds the window, adds the menu strip when there is a
 * menu bar and gives the plug-in the native id of the pane to draw in. The window and the plug-in
 * point at each other, and closing from either side cuts both links, so that the plug-in is told
 * once. Until then keys, wheel turns and idle time go to the plug-in.
 */
#include "player/app/vstplugeditorwind.h"

#include "framework/core/fmessage.h"
#include "framework/core/fstartup.h"
#include "framework/core/utranslator.h"
#include "framework/gui/app/ualert.h"
#include "framework/gui/app/uapplication.h"
#include "framework/gui/app/ucontroller.h"
#include "framework/gui/lists/umenubar.h"
#include "framework/gui/lists/umenubarstrip.h"
#include "framework/gui/views/uwindowservices.h"
#include "platform/bundle/bundle.h"
#include "platform/bundle/image.h"
#include "platform/image/png.h"
#include "platform/ui/ui.h"
#include "player/app/vstplughost.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

CM_IMPLEMENT_CLASS(VstPlugEditorWind, UDocWindow)

namespace {

bool vstPlugEditorWindStartup()
{
    return true;
}

} // namespace

// The unit's start-up and shut-down steps: nothing to do, both succeed.
const FInitializer gVstPlugEditorWindInitializer(&vstPlugEditorWindStartup, "VstPlugEditorWind");
const FTerminator gVstPlugEditorWindTerminator(&vstPlugEditorWindStartup, "VstPlugEditorWind");

VstPlugEditorWind::VstPlugEditorWind(const FTypes::Rect& frame, VstPlug* plug, const char* title)
    : UDocWindow(frame, kStyle, title), plug(plug)
{
    setIdleEnabled(true);
    // Zero-filled and one longer than the text size, so a product name of full length still ends
    // with a zero.
    char product[kVstTextSize + 1] = {};
    // The plug-in's own product name replaces the title passed in, but only when it answers 1 and
    // the name is not empty.
    if (plug && plug->dispatch(effGetProductString, 0, 0, product) == 1 && product[0])
        setWindowTitle(product);
    platform::ui::IconImage icon;
    if (loadBundleIcon(platform::bundle::contentsFolder(), icon))
        setWindowIcon(icon);
}

bool VstPlugEditorWind::loadBundleIcon(const std::string& contents, platform::ui::IconImage& icon)
{
    if (contents.empty())
        return false;
    std::ifstream info(contents + "/Info");
    std::stringstream text;
    text << info.rdbuf();
    std::string name = platform::bundle::parseInfoValue(text.str(), "Icon");
    // A plain file name inside Resources, nothing else.
    if (name.empty() || name.find('/') != std::string::npos || name == "." || name == "..")
        return false;
    platform::image::Pixels pixels;
    std::string error;
    if (!platform::image::readPngFile(contents + "/Resources/" + name, pixels, error))
        return false;
    icon.width = pixels.width;
    icon.height = pixels.height;
    // Checked before the buffer is sized, which bounds it to 256 by 256 pixels. The icon's width
    // and height are already set here, so a caller may use the icon only after true.
    if (icon.width <= 0 || icon.height <= 0 || icon.width > 256 || icon.height > 256)
        return false;
    icon.pixels.resize(size_t(icon.width) * size_t(icon.height));
    for (int32_t y = 0; y < icon.height; y++)
        for (int32_t x = 0; x < icon.width; x++) {
            // The desktop wants straight colours; the reader gives premultiplied ones.
            uint32_t p = pixels.at(x, y);
            uint32_t a = p >> 24;
            uint32_t word = p;
            // Opaque and fully transparent pixels need no division, and an alpha of 0 must not
            // reach it.
            if (a > 0 && a < 255) {
                // Divides the alpha out again, with a / 2 for rounding: a colour of 64 at alpha
                // 128 gives (64 * 255 + 64) / 128 = 128. The cap holds a colour larger than its
                // alpha to 255, so it cannot spill into the next channel.
                auto straight = [a](uint32_t c) { return std::min<uint32_t>(255, (c * 255 + a / 2) / a); };
                word = (a << 24) | (straight((p >> 16) & 0xFF) << 16) | (straight((p >> 8) & 0xFF) << 8)
                    | straight(p & 0xFF);
            }
            icon.pixels[size_t(y) * size_t(icon.width) + size_t(x)] = word;
        }
    return true;
}

// Covers a window destroyed without close(): the plug-in must not keep a pointer to it. After
// close() plug is null and the pane is gone, so nothing is left to do here.
VstPlugEditorWind::~VstPlugEditorWind()
{
    if (plug && plug->editorWindow == this)
        plug->editorWindow = nullptr;
    dropPane();
}

void VstPlugEditorWind::addMenuStrip(UMenuBar* bar)
{
    // A strip height above 0 marks a strip already in place, so a second call does not grow the
    // window again.
    if (!bar || stripHeight > 0)
        return;
    stripHeight = UMenuBarStrip::kHeight;
    FTypes::Point size;
    getSize(size);
    // The window grows by the strip's height so that the plug-in's view keeps its full size below
    // it.
    setSize(FTypes::Point(size.x, size.y + stripHeight));
    strip = new UMenuBarStrip(FTypes::Rect(0, 0, size.x, stripHeight), bar);
    addView(strip);
    placePane();
}

uint64_t VstPlugEditorWind::getEditorPane() const
{
    // The window itself also serves when the pane could not be created.
    return pane ? pane : getPlatformWindow();
}

// Creates the pane on the first call and moves it on later ones. It takes its size from the view
// size, so setViewSize must come before addMenuStrip; otherwise the pane would start at 1 by 1.
void VstPlugEditorWind::placePane()
{
    if (!getPlatformWindow() || stripHeight <= 0)
        return;
    platform::ui::Backend& ui = platform::ui::backend();
    const platform::ui::Rect area { 0, stripHeight, std::max(1, viewWidth), std::max(1, viewHeight) };
    if (pane) {
        ui.setWindowFrame(pane, area);
        return;
    }
    platform::ui::WindowSpec paneWindow;
    paneWindow.kind = platform::ui::WindowKind::child;
    paneWindow.frame = area;
    paneWindow.title = getWindowTitle();
    paneWindow.foreignParent = ui.getNativeId(getPlatformWindow());
    pane = ui.createWindow(paneWindow);
    if (pane)
        ui.showWindow(pane, true);
}

void VstPlugEditorWind::dropPane()
{
    if (pane)
        platform::ui::backend().destroyWindow(pane);
    // Zeroed so that a second call, from the destructor after close(), destroys nothing twice.
    pane = 0;
}

int32_t VstPlugEditorWind::keyModifiers(uint8_t modifiers)
{
    // Shift and Option pass through with their bits unchanged, which relies on the framework and
    // the plug-in interface using the same values for them.
    int32_t option = modifiers & (UKeyCode::kShift | UKeyCode::kOption);
    if (modifiers & UKeyCode::kCommand)
        option |= MODIFIER_CONTROL;
    if (modifiers & UKeyCode::kControl)
        option |= MODIFIER_COMMAND;
    return option;
}

int32_t VstPlugEditorWind::receiveMessage(FMessage* message)
{
    if (message->isName("Wheel")) {
        if (plug)
            plug->sendWheel(int32_t(message->getInt("Distance")));
        // Answered as handled even without a plug-in, so wheel messages do not reach the base
        // class.
        return 1;
    }
    return UDocWindow::receiveMessage(message);
}

bool VstPlugEditorWind::onKeyDown(const UKeyCode& key)
{
    if (!plug)
        return false;
    try {
        // The modifiers travel in the float argument. An answer above 0 means the plug-in used the
        // key; an exception counts as a key not used.
        return plug->dispatch(effEditKeyDown, key.character, key.virtualKey, nullptr,
                              float(keyModifiers(key.modifiers)))
            > 0;
    } catch (...) {
        return false;
    }
}

void VstPlugEditorWind::onIdle(int64_t /*now*/)
{
    if (plug)
        plug->dispatch(effEditIdle);
}

bool VstPlugEditorWind::mayClose()
{
    if (!UDocWindow::mayClose())
        return false;
    // Quit has been confirmed already when the desktop closes every window.
    if (gController && gController->isQuitting())
        return true;
    // Closing this window quits the program: the question names the program.
    const char* name = gApplication && gApplication->getName() && *gApplication->getName() ? gApplication->getName()
                                                                                          : getWindowTitle();
    char text[512];
    std::snprintf(text, sizeof(text), translateLiteral(kQuitQuestion), name);
    // Only the answer 1 lets the window close.
    return UAlert::ask(text, translateLiteral("Quit"), translateLiteral("Cancel")) == 1;
}

bool VstPlugEditorWind::drawUpdate(const FTypes::Rect& update)
{
    // The background goes first, or it would cover the strip.
    drawBackground(update);
    if (strip)
        draw(update);
    return true;
}

// Only notes the size and resizes nothing; followViewSize measures later changes against it.
void VstPlugEditorWind::setViewSize(int32_t width, int32_t height)
{
    viewWidth = width;
    viewHeight = height;
}

void VstPlugEditorWind::followViewSize(int32_t width, int32_t height)
{
    const int32_t dx = width - viewWidth;
    const int32_t dy = height - viewHeight;
    viewWidth = width;
    viewHeight = height;
    // The difference serves only to notice that nothing changed. The sizes set below are absolute:
    // a view going to 500 by 300 under a strip 20 high makes the window 500 by 320.
    if (dx == 0 && dy == 0)
        return;
    // The editor's size and our strip, not the window's size plus the
    // change: under a window manager the window may not yet hold the last
    // change when the next one comes, and each would add to the error.
    setUpdateDeferred(true);
    setSize(FTypes::Point(width, height + stripHeight));
    if (pane)
        placePane();
    if (strip)
        strip->setFrame(FTypes::Rect(0, 0, width, stripHeight), true);
    // Updates resume once window, pane and strip agree, so one redraw shows the finished layout
    // instead of the steps between.
    setUpdateDeferred(false);
    redrawWindow(true);
}

// The plug-in closes its editor while the pane still exists, and the pane goes afterwards. When
// closeEditor came first, editorWindow no longer matches and effEditClose is not sent again. No
// member is used after UDocWindow::close().
void VstPlugEditorWind::close()
{
    if (plug && plug->editorWindow == this) {
        plug->dispatch(effEditClose);
        plug->editorWindow = nullptr;
        plug->nativeWindow = 0;
    }
    plug = nullptr;
    dropPane();
    UDocWindow::close();
    if (gController)
        gController->requestQuit();
}

bool VstPlugHost::openEditor(VstPlug* plug)
{
    if (!plug || !plug->effect)
        return false;
    if (plug->editorWindow) {
        plug->editorWindow->bringToFront();
        return true;
    }
    // The plug-in points this at a rectangle of its own, which is read here and not freed.
    ERect* rect = nullptr;
    plug->dispatch(effEditGetRect, 0, 0, &rect);
    if (!rect)
        return false;
    // Staggers the editors by load order: index 2 gives an offset of 40, so the window opens at
    // left 60, top 90.
    const int32_t offset = 20 * plug->loadedIndex;
    const int32_t left = 20 + offset;
    const int32_t top = 50 + offset;
    const FTypes::Rect frame(left, top, left + (rect->right - rect->left), top + (rect->bottom - rect->top));
    FString title;
    if (!getFileName(plug->foundIndex, title))
        title = plug->name;
    auto* window = new VstPlugEditorWind(frame, plug, title.text());
    window->setViewSize(rect->right - rect->left, rect->bottom - rect->top);
    if (gController)
        window->addMenuStrip(gController->getMenuBar());
    // Linked before effEditOpen, so code that looks up the editor window while the plug-in opens
    // its view finds it.
    plug->editorWindow = window;
    // The plug-in may live on another connection to the display: it gets the
    // window's id as the display knows it.
    plug->nativeWindow = platform::ui::backend().getNativeId(window->getEditorPane());
    plug->dispatch(effEditOpen, 0, 0, reinterpret_cast<void*>(uintptr_t(plug->nativeWindow)));
    // Only a window that does not fit the desktop is moved onto it.
    const FTypes::Rect desktop = UWindowServices::get().getDesktopBounds();
    // Read after effEditOpen, so a size change made while the editor opened counts in the test.
    const FTypes::Rect& placed = window->getFrame();
    if (placed.left < desktop.left || placed.top < desktop.top || placed.right > desktop.right
        || placed.bottom > desktop.bottom)
        window->moveOnScreen();
    window->show();
    return true;
}

void VstPlugHost::closeEditor(VstPlug* plug)
{
    if (!plug || !plug->editorWindow)
        return;
    VstPlugEditorWind* window = plug->editorWindow;
    plug->dispatch(effEditClose);
    // Unlinked before window->close(), which would otherwise send effEditClose a second time. That
    // call also asks the controller to quit.
    plug->editorWindow = nullptr;
    plug->nativeWindow = 0;
    window->close();
}

UWindow* VstPlugHost::getEditorWindow(VstPlug* plug) const
{
    return plug ? plug->editorWindow : nullptr;
}

// True means the request went through without an exception; the plug-in's answer is not looked at.
// The distance travels in the float argument.
bool VstPlug::sendWheel(int32_t distance)
{
    try {
        dispatch(effVendorSpecific, vstFourCC("kvCA"), vstFourCC("Whee"), nullptr, float(distance));
        return true;
    } catch (...) {
        return false;
    }
}
