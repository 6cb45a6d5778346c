/*
 * Moves key command bindings and macros between a command manager and files the user picks. Import
 * reads an XML archive and, for key commands only, falls back to rewinding the stream and reading
 * the older quoted text; export writes XML. The two dialog functions open and close the stream,
 * and the stream functions they call leave it open. The ending of the chosen name decides between
 * macros and key commands.
 */
#include "framework/commands/gkeycommandimport.h"

#include "framework/commands/gcommandmanager.h"
#include "framework/commands/gcommandservices.h"
#include "framework/core/ftypesstring.h"
#include "framework/core/utranslator.h"
#include "framework/files/fnativefilesystem.h"
#include "framework/files/ffiletype.h"
#include "framework/files/fnpath.h"
#include "framework/files/fstream.h"
#include "framework/xml/fattributes.h"
#include "framework/xml/fsettings.h"
#include "framework/xml/fxmlarchive.h"
#include "platform/dialogs/dialogs.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr int32_t kKeyImportLineSize = 1024;

bool keyImportEndsWith(const std::string& text, const char* suffix)
{
    size_t n = strlen(suffix);
    return text.size() >= n && text.compare(text.size() - n, n, suffix) == 0;
}

// The line cut at double quotes, runs of quotes counting as one cut, empty pieces dropped.
std::vector<std::string> keyImportPieces(const char* line)
{
    // The line "File" "Open" "A" gives File, a space, Open, a space, A, so the fields sit at 0, 2
    // and 4 with the gaps between them.
    std::vector<std::string> pieces;
    std::string piece;
    for (const char* p = line; *p; p++) {
        if (*p == '"') {
            if (!piece.empty())
                pieces.push_back(piece);
            piece.clear();
        } else {
            piece += *p;
        }
    }
    if (!piece.empty())
        pieces.push_back(piece);
    return pieces;
}

// One line; false at the end of the stream.
bool keyImportReadLine(FStream* stream, char* buffer)
{
    // The stream position tells the end, not the text, so an empty line in the middle of a file
    // does not stop the reading.
    int64_t before = stream->tell();
    stream->readLine(buffer, kKeyImportLineSize);
    return stream->tell() != before;
}

} // namespace

const FFileType& getKeyCommandsFileType()
{
    static const FFileType type("Key Commands File", "TEXT", "key");
    return type;
}

const FFileType& getMacroCommandsFileType()
{
    static const FFileType type("Macro Commands File", "TEXT", "mac");
    return type;
}

bool importKeyCommandText(GCommandManager& manager, FStream* stream)
{
    GCommandServices& services = GCommandServices::get();
    char line[kKeyImportLineSize];
    // The first line only has to be non-empty; the header is expected on the second.
    bool first = keyImportReadLine(stream, line) && line[0];
    if (!first || !keyImportReadLine(stream, line) || strncmp(line, "# Key Commands File", 19) != 0) {
        services.showAlert(translateLiteral("This is not a key commands file!"));
        return false;
    }
    float version = 0;
    // The range test is written so that a NaN fails too. 1.1 passes, 1.2 and 0 are refused.
    if (!keyImportReadLine(stream, line) || strncmp(line, "# Version:", 10) != 0 ||
        sscanf(line, "# Version: %f", &version) != 1 || !(version > 0.0f && version <= 1.1f)) {
        services.showAlert(translateLiteral("Can not import this version of key commands file!"));
        return false;
    }
    // Old bindings go only once a line names a known command, so a file without one leaves the
    // manager as it was.
    bool cleared = false;
    while (keyImportReadLine(stream, line)) {
        if (line[0] == '#')
            continue;
        std::vector<std::string> pieces = keyImportPieces(line);
        if (pieces.size() < 3)
            continue;
        const std::string& category = pieces[0];
        const std::string& name = pieces[2];
        GCommand* command = manager.findCommand(category.c_str(), name.c_str());
        if (!command)
            continue;
        if (!cleared) {
            manager.removeAllKeyCommands();
            cleared = true;
        }
        std::string keyText;
        // An empty key field "" yields no piece of its own, so index 4 may hold the line end,
        // which means no key.
        if (pieces.size() > 4 && pieces[4][0] != '\n' && pieces[4][0] != '\r')
            keyText = pieces[4];
        // Up to version 1.0 a lone "+" becomes "Pad +"; in 1.1 it stays "+". In both versions,
        // text with both Arrow and Shift is dropped and the command goes on without a key.
        if (version <= 1.0f && (keyText == "/" || keyText == "*" || keyText == "-" || keyText == "+" || keyText == "."))
            keyText = "Pad " + keyText;
        else if (keyText.find("Arrow") != std::string::npos && keyText.find("Shift") != std::string::npos)
            keyText.clear();
        UKeyCode key;
        if (!keyText.empty())
            key.parse(keyText.c_str(), false);
        manager.removeKeyCommand(key);
        manager.addKeyCommand(category.c_str(), name.c_str(), key);
        manager.setMenuShortcut(command, key);
    }
    return true;
}

bool importKeyCommandStream(GCommandManager& manager, FStream* stream, bool macroFile)
{
    if (!stream)
        return false;
    auto* list = new FAttributes;
    bool read;
    {
        // The inner block destroys the archive before the stream is rewound below.
        FXmlArchive archive(stream, false);
        read = archive.read(macroFile ? "MacroCommands" : "KeyCommands", *list);
    }
    bool loaded = read && manager.loadAttributes(*list);
    list->decRef();
    // Macros have no text form, so their result is final. Key commands go on to the text reader
    // even when the XML was read but the manager refused it; a damaged XML file therefore ends at
    // the text reader's alert.
    if (macroFile || loaded)
        return loaded;
    stream->rewind();
    return importKeyCommandText(manager, stream);
}

bool importKeyCommandFile(GCommandManager& manager)
{
    platform::dialogs::FileDialogRequest request;
    request.kind = platform::dialogs::FileDialogKind::OpenFile;
    request.title = translateLiteral("Import Key Commands");
    request.filters = { { "Key Commands File", "key" }, { "Macro Commands File", "mac" } };
    std::vector<std::string> chosen = platform::dialogs::runFileDialog(request);
    if (chosen.empty() || !gFileSystem)
        return false;
    auto* path = new FNPath(chosen[0].c_str(), FPath::kFile);
    FStream* stream = gFileSystem->openRead(path, kFileOpenRead);
    path->decRef();
    if (!stream)
        return false;
    // The size is checked before parsing; a file over the limit gives false without an alert, and
    // the stream is still closed.
    bool ok = gFileSystem->getStreamSize(stream) <= kMaxSettingsFileSize &&
              importKeyCommandStream(manager, stream, keyImportEndsWith(chosen[0], ".mac"));
    gFileSystem->closeStream(stream);
    return ok;
}

bool writeKeyCommandStream(GCommandManager& manager, FStream* stream, bool macros)
{
    auto* list = new FAttributes;
    bool ok = macros ? manager.storeMacros(*list) : manager.storeAttributes(*list);
    if (ok) {
        // The root names must match those in importKeyCommandStream. The block ends the archive
        // before the caller closes the stream.
        FXmlArchive archive(stream, true);
        ok = archive.write(macros ? "MacroCommands" : "KeyCommands", *list);
    }
    list->decRef();
    return ok;
}

bool exportKeyCommandFile(GCommandManager& manager)
{
    platform::dialogs::FileDialogRequest request;
    request.kind = platform::dialogs::FileDialogKind::SaveFile;
    request.title = translateLiteral("Export Key Commands");
    request.filters = { { "Key Commands File", "key" } };
    if (manager.findCategory("Macro"))
        request.filters.push_back({ "Macro Commands File", "mac" });
    std::vector<std::string> chosen = platform::dialogs::runFileDialog(request);
    if (chosen.empty() || !gFileSystem)
        return false;
    auto* path = new FNPath(chosen[0].c_str(), FPath::kFile);
    FStream* stream = gFileSystem->openWrite(path, kFileOpenWrite);
    path->decRef();
    if (!stream)
        return false;
    bool ok = writeKeyCommandStream(manager, stream, !keyImportEndsWith(chosen[0], ".key"));
    gFileSystem->closeStream(stream);
    return ok;
}

void formatKeyCommandLine(const char* category, const char* command, const UKeyCode* key, FTypes::String& out,
                          bool display)
{
    std::string categoryName = category ? category : "";
    std::string commandName = command ? command : "";
    // Pads the category to 13 columns and the name to 20: "File" gets 9 spaces, a category of 13
    // or more none. The size test keeps the unsigned subtraction from wrapping round to a huge
    // count.
    std::string gap1(categoryName.size() <= 12 ? 13 - categoryName.size() : 0, ' ');
    std::string gap2(commandName.size() <= 19 ? 20 - commandName.size() : 0, ' ');
    FString keyText;
    if (key)
        key->toString(keyText, false);
    const char* keyChars = keyText.text() ? keyText.text() : "";
    std::string line;
    // The plain form has the quoted layout importKeyCommandText splits, with empty quotes for a
    // null key; only it carries a line end.
    if (!display)
        line = "\"" + categoryName + "\" " + gap1 + " \"" + commandName + "\" " + gap2 + " \"" + keyChars + "\"\r";
    else if (key)
        line = categoryName + " " + gap1 + " --> " + commandName + " " + gap2 + " --> \"" + keyChars + "\"";
    else
        line = categoryName + " " + gap1 + " --> " + commandName;
    out.assign(line.c_str());
}
