// The toolkit's file selector in event scripts and as a scene. A selector
// runs modally: the lines after `selector` run inside its loop until the
// dialog closes, then the answer is logged.
//
//   fileselector MODE FOLDER [TYPE...]   runs a selector (0 open, 1 several files, 2 save, 3 folder) that
//                                    starts in FOLDER ("-": none, the remembered folder of the type);
//                                    a TYPE is NAME:EXT:CODE ("WAVE_File:wav:WAVE"); logs where it
//                                    starts, its answer and the chosen paths below the script's root
//   fsroot FOLDER                    the folder the logged paths are relative to
//   fslist                           logs the shown folder and its entries
//   fsopen NAME | fsselect NAME [add] | fsup | fsfolder PATH
//   fspopup INDEX                    chooses the type pop-up's entry as the user does
//   fsname TEXT                      types the name of a save dialog
//   fsok | fscancel                  the buttons
//   fsclick X Y [CLICKS]             clicks (2: double-clicks) at a point of the dialog, as the user does
//   fsviews                          logs the dialog's views with their frames ("fsview CLASS L T R B")
//   fspicture FILE                   writes the dialog as it shows to a PNG file
//
// Return and Esc (`key Return`, `key Escape`) press OK and Cancel as well.
#include "framework/base/cmlinkedlist.h"
#include "framework/files/ffiletype.h"
#include "framework/files/fnpath.h"
#include "framework/gui/app/ufileselector.h"
#include "framework/gui/driver/udriver.h"
#include "framework/gui/driver/udriverevents.h"
#include "framework/gui/driver/udriverviews.h"
#include "framework/gui/lists/uoptionmenu.h"
#include "framework/gui/views/uwindow.h"
#include "platform/image/png.h"
#include "platform/ui/headless.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <tuple>
#include <vector>

namespace {

// The selector whose run is in progress. It lives on the stack of driverSelectorRun, so it is not
// owned here and must be null again before that call returns.
UFileSelector* gDriverSelector = nullptr;
// Folder cut from the front of logged paths; while it is empty, they are logged whole.
std::string gDriverSelectorRoot;

std::string driverSelectorWord(const std::string& word)
{
    std::string text = word;
    for (char& c : text)
        if (c == '_')
            c = ' ';
    return text;
}

// With the root "/tmp/a", "/tmp/a" itself gives "." and "/tmp/a/Kick.wav" gives "Kick.wav"; a path
// that does not begin with the root comes back unchanged.
std::string driverSelectorRelative(const std::string& path)
{
    if (!gDriverSelectorRoot.empty() && path.rfind(gDriverSelectorRoot, 0) == 0) {
        std::string rest = path.substr(gDriverSelectorRoot.size());
        if (rest.empty())
            return ".";
        return rest[0] == '/' ? rest.substr(1) : rest;
    }
    return path;
}

// Packs the first four characters, the first in the highest byte, and pads with spaces: "WAVE"
// gives 0x57415645 and "wav" gives 0x77617620. Further characters are ignored.
uint32_t driverSelectorCode(const std::string& text)
{
    uint32_t code = 0;
    for (size_t i = 0; i < 4; ++i)
        code = (code << 8) | uint8_t(i < text.size() ? text[i] : ' ');
    return code;
}

UFileSelectorDialog* driverSelectorDialog(std::string& error)
{
    UFileSelectorDialog* dialog = gDriverSelector ? gDriverSelector->getDialog() : nullptr;
    if (!dialog)
        error = "no file selector is open";
    return dialog;
}

// Logs one line such as "folder .: Drums/ Kick.wav", with a slash after each folder, in the order
// the dialog gives its entries.
void driverSelectorList(UFileSelectorDialog* dialog, UDriverLog& log)
{
    std::string text = "folder " + driverSelectorRelative(dialog->getFolder()) + ":";
    for (const auto& e : dialog->getEntries())
        text += " " + e.name + (e.folder ? "/" : "");
    log.line(text);
}

// Runs one selector from start to answer. The call lasts as long as the dialog: the script lines
// that follow run inside selector.run and reach the dialog through gDriverSelector. That single
// pointer is why a second selector is refused while one is open.
bool driverSelectorRun(const UDriverScriptLine& line, UDriverEvents::ScriptContext& context, std::string& error)
{
    if (gDriverSelector) {
        error = "a file selector is open already";
        return false;
    }
    int32_t mode = std::atoi(line.arguments[0].c_str());
    if (mode < 0 || mode > 4) {
        error = "mode 0 to 4";
        return false;
    }
    auto* types = new CmLinkedList;
    // The list takes over the types appended to it, which is why they are not released one by one;
    // releasing the list on a malformed type lets go of the earlier ones too.
    types->ownership = CmContainer::kTakesOver;
    for (size_t i = 2; i < line.arguments.size(); ++i) {
        const std::string& given = line.arguments[i];
        // In "WAVE_File:wav:WAVE" a is 9 and b is 13, which gives the name "WAVE File", the
        // extension "wav" and the code from position 14. Without a first colon b takes npos from
        // a, so the one test below catches either colon missing.
        size_t a = given.find(':'), b = a == std::string::npos ? a : given.find(':', a + 1);
        if (b == std::string::npos) {
            types->release();
            error = "a type is NAME:EXT:CODE";
            return false;
        }
        auto* type = new FFileType(driverSelectorCode(given.substr(b + 1)));
        type->setName(driverSelectorWord(given.substr(0, a)).c_str());
        type->setExtension(given.substr(a + 1, b - a - 1).c_str());
        types->append(type);
    }
    FNPath* start = line.arguments[1] == "-" ? nullptr : new FNPath(line.arguments[1].c_str(), FPath::kFolder);
    // The first start folder becomes the root unless fsroot has set one; a later selector in
    // another folder leaves it as it is.
    if (gDriverSelectorRoot.empty() && start)
        gDriverSelectorRoot = line.arguments[1];
    UFileSelector selector(mode, "Select", types, 0, start);
    types->release();
    // Set before run, because the lines executed inside it look the selector up here, and cleared
    // straight after, so that later commands do not reach a finished selector.
    gDriverSelector = &selector;
    int32_t answer = selector.run();
    gDriverSelector = nullptr;
    context.pump();
    context.log.line("selector answers " + std::to_string(answer));
    // The answer doubles as the number of chosen paths, so 0 or a negative one logs none.
    for (int32_t i = 0; i < answer; ++i)
        if (auto* path = cmCast<FNPath>(selector.getResult(i)))
            context.log.line("chosen " + driverSelectorRelative(path->getNativePath().text()));
    if (start)
        start->release();
    return true;
}

// Handles every command of the table but fileselector. Calls that can be refused put their result
// in done, and the shared message at the end names the command and its first argument, if it has
// one.
bool driverSelectorStep(const UDriverScriptLine& line, UDriverEvents::ScriptContext& context, std::string& error)
{
    // Handled before the dialog lookup, so that the root can be set before a selector opens.
    if (line.command == "fsroot") {
        gDriverSelectorRoot = line.arguments[0];
        return true;
    }
    UFileSelectorDialog* dialog = driverSelectorDialog(error);
    if (!dialog)
        return false;
    const std::string& c = line.command;
    bool done = true;
    if (c == "fslist") {
        driverSelectorList(dialog, context.log);
    } else if (c == "fsopen") {
        done = dialog->openEntry(driverSelectorWord(line.arguments[0]));
    } else if (c == "fsselect") {
        done = dialog->selectEntry(driverSelectorWord(line.arguments[0]),
                                   line.arguments.size() > 1 && line.arguments[1] == "add");
    } else if (c == "fsfolder") {
        done = dialog->setFolder(line.arguments[0]);
    } else if (c == "fsup") {
        done = dialog->goUp();
    } else if (c == "fspopup") {
        done = dialog->choosePopupEntry(std::atoi(line.arguments[0].c_str()));
        if (done)
            driverSelectorList(dialog, context.log);
    } else if (c == "fsname") {
        dialog->setFileName(driverSelectorWord(line.arguments[0]).c_str());
    } else if (c == "fsclick") {
        int32_t x = 0, y = 0, clicks = 1;
        if (!UDriverEvents::readNumber(line.arguments[0], 0, 10000, x)
            || !UDriverEvents::readNumber(line.arguments[1], 0, 10000, y)
            || (line.arguments.size() > 2 && !UDriverEvents::readNumber(line.arguments[2], 1, 3, clicks))) {
            error = "fsclick X Y [CLICKS]";
            return false;
        }
        auto* ui = dynamic_cast<platform::ui::HeadlessBackend*>(&platform::ui::backend());
        if (!ui) {
            error = "fsclick needs the headless backend";
            return false;
        }
        const uint64_t window = dialog->getPlatformWindow();
        const platform::ui::Rect frame = ui->getWindowFrame(window);
        // Each click is a press and a release carrying its own count, so CLICKS 2 sends down 1, up
        // 1, down 2, up 2. Points are relative to the dialog: with its frame at 200, 100 the point
        // 15, 20 is sent as global 215, 120.
        for (int32_t n = 1; n <= clicks; ++n)
            for (auto type : { platform::ui::EventType::mouseDown, platform::ui::EventType::mouseUp }) {
                platform::ui::Event e;
                e.type = type;
                e.window = window;
                e.x = x;
                e.y = y;
                e.globalX = frame.x + x;
                e.globalY = frame.y + y;
                e.button = 1;
                e.clickCount = n;
                ui->inject(e);
            }
        // The clicks may close the dialog while they are delivered, so dialog must not be used
        // after this.
        context.pump();
    } else if (c == "fsviews") {
        if (const auto* views = dialog->getSubviews())
            for (UView* v : *views) {
                const URect& f = v->getFrame();
                context.log.line(std::string("fsview ") + v->getClassName() + " " + std::to_string(f.left) + " "
                                 + std::to_string(f.top) + " " + std::to_string(f.right) + " "
                                 + std::to_string(f.bottom));
            }
    } else if (c == "fspicture") {
        // Redraws and presents first; otherwise the pixels read back could be older than the
        // dialog's present state.
        dialog->redrawWindow(true);
        UWindow::presentAllImmediateDrawing();
        std::vector<uint32_t> pixels;
        int32_t w = 0, h = 0;
        std::string why;
        if (!platform::ui::backend().readWindowPixels(dialog->getPlatformWindow(), pixels, w, h) || pixels.empty()) {
            error = "the dialog cannot be read back";
            return false;
        }
        // Sets the top byte of each pixel, the alpha, so the picture is opaque: 0x00336699 becomes
        // 0xFF336699.
        for (uint32_t& px : pixels)
            px |= 0xFF000000u;
        if (!platform::image::writePngFile(line.arguments[0], reinterpret_cast<const uint8_t*>(pixels.data()), w, h,
                                           w * 4, why)) {
            error = why;
            return false;
        }
        context.log.line("fspicture " + std::to_string(w) + " " + std::to_string(h));
    } else if (c == "fsok") {
        dialog->pressOK();
    } else if (c == "fscancel") {
        dialog->pressCancel();
    }
    if (!done)
        error = c + " " + (line.arguments.empty() ? std::string() : line.arguments[0]) + " refused";
    return done;
}

// Runs when a script ends, so that the next one in the same process starts without a root. Nothing
// is released, as the selector was never owned here.
void driverSelectorEnd()
{
    gDriverSelector = nullptr;
    gDriverSelectorRoot.clear();
}

// The counts are checked when a script is parsed, which lets the handlers index their required
// arguments directly. fileselector takes a mode, a folder and up to ten types. One row carries the
// end function, which is enough to reset both globals.
const UDriverScriptCommandRegistration driverSelectorCommands[] = {
    { "fileselector", 2, 12, driverSelectorRun, driverSelectorEnd },
    { "fsroot", 1, 1, driverSelectorStep },
    { "fslist", 0, 0, driverSelectorStep },
    { "fsopen", 1, 1, driverSelectorStep },
    { "fsselect", 1, 2, driverSelectorStep },
    { "fsfolder", 1, 1, driverSelectorStep },
    { "fsup", 0, 0, driverSelectorStep },
    { "fspopup", 1, 1, driverSelectorStep },
    { "fsname", 1, 1, driverSelectorStep },
    { "fsclick", 2, 3, driverSelectorStep },
    { "fsviews", 0, 0, driverSelectorStep },
    { "fspicture", 1, 1, driverSelectorStep },
    { "fsok", 0, 0, driverSelectorStep },
    { "fscancel", 0, 0, driverSelectorStep },
};

// The open dialog over a folder of its own, drawn on the scene's device with
// its layout in the log.
void driverSelectorScene(UDrawDevice& device, int32_t width, int32_t height, UDriverLog& log)
{
    // mkdtemp writes the unique name over the X's, so this has to be a writable array.
    char pattern[] = "/tmp/guidriver-selector-XXXXXX";
    if (!mkdtemp(pattern)) {
        log.line("no folder");
        return;
    }
    std::string folder = pattern;
    std::filesystem::create_directories(folder + "/Drums");
    for (const char* file : { "Kick.wav", "Snare.wav", "Pad.aif", "notes.txt" })
        std::ofstream(folder + "/" + file) << "x";
    auto* types = new CmLinkedList;
    types->ownership = CmContainer::kTakesOver;
    for (auto [name, extension, code] : { std::tuple("WAVE File", "wav", 0x57415645u),
                                          std::tuple("AIFF File", "aif", 0x41494646u) }) {
        auto* type = new FFileType(code);
        type->setName(name);
        type->setExtension(extension);
        types->append(type);
    }
    FNPath start(folder.c_str(), FPath::kFolder);
    {
        UFileSelector selector(UFileSelector::kOpenFile, "Open", types, 0, &start);
        types->release();
        // Built directly instead of through run, so no modal loop starts and the scene goes
        // straight on.
        auto* dialog = new UFileSelectorDialog(&selector, "Open");
        dialog->setFolder(folder);
        dialog->choosePopupEntry(1);
        dialog->selectEntry("Kick.wav");
        log.line("selector " + std::to_string(dialog->getWidth()) + " " + std::to_string(dialog->getHeight()));
        std::string entries = "entries";
        for (const auto& e : dialog->getEntries())
            entries += " " + e.name + (e.folder ? "/" : "");
        log.line(entries);
        auto* root = new UDriverRootView(&device, width, height);
        // A copy, because removeView changes the dialog's own list while the loop below walks it.
        std::vector<UView*> views;
        if (const auto* list = dialog->getSubviews())
            views = *list;
        for (UView* v : views) {
            // Holds the view while it has no parent; the release after addView gives this
            // reference back.
            v->incRef();
            dialog->removeView(v);
            const URect& f = v->getFrame();
            log.line(std::string("view ") + v->getClassName() + " " + std::to_string(f.left) + " " +
                     std::to_string(f.top) + " " + std::to_string(f.right) + " " + std::to_string(f.bottom));
            root->addView(v);
            v->release();
        }
        root->drawUpdate(FTypes::Rect(0, 0, width, height), log);
        root->release();
        dialog->release();
    }
    // With an error code remove_all reports a failure there instead of throwing, so a failed
    // clean-up does not end the scene with an exception.
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
}

const UDriverSceneRegistration driverSelectorSceneRegistration("dialogs-fileselector", &driverSelectorScene);

} // namespace
