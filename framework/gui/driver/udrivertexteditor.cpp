// The multi-line text editor in event scripts: the script puts editors into
// its windows, types into them with the ordinary key and click lines and
// reads their text and selection back.
//
//   texteditor WINDOW NAME L T R B [STYLE]   an editor over a value of its own; logs
//                                            "texteditor NAME at L,T"
//   editortext NAME TEXT...                  sets the text ("\n" and "\t" stand for a line
//                                            break and a tab); the caret goes to 0
//   editorstate NAME                         logs "editor NAME text TEXT selection A B focus 0|1"
//                                            (line breaks and tabs written as "\n" and "\t")
//   editorfind NAME TEXT [OPTIONS]           searches from the selection's start; logs
//                                            "editorfind NAME found 0|1 selection A B"
//   editormenu NAME TAG                      an Edit menu choice; logs "editormenu NAME TAG answered N"
//
// The scene "texteditor-stream" draws a stream viewer over the lines "if(x)" and
// "plain" with "if" a keyword in blue, and logs where the words went:
// "streamviewer if X0 X1 rest X1 X2 line H".
#include "framework/core/fmessage.h"
#include "framework/files/fmemorystream.h"
#include "framework/gui/app/ucontroller.h"
#include "framework/gui/driver/udriver.h"
#include "framework/gui/driver/udriverevents.h"
#include "framework/gui/driver/udriverviews.h"
#include "framework/gui/lists/utexteditor.h"
#include "framework/gui/lists/utextstreamviewer.h"
#include "framework/gui/views/uwindow.h"

#include <cstdlib>
#include <map>
#include <string>

namespace {

std::map<std::string, UTextEditorView*>& driverEditors()
{
    static std::map<std::string, UTextEditorView*> editors;
    return editors;
}

bool driverEditorNumber(const std::string& text, int32_t& out)
{
    char* end = nullptr;
    const long v = std::strtol(text.c_str(), &end, 10);
    if (text.empty() || !end || *end)
        return false;
    out = int32_t(v);
    return true;
}

UTextEditorView* driverEditorNamed(const std::string& name, std::string& error)
{
    auto it = driverEditors().find(name);
    if (it == driverEditors().end()) {
        error = "no text editor " + name;
        return nullptr;
    }
    return it->second;
}

// The words after the first argument, one blank between them, with the escapes resolved.
std::string driverEditorWords(const UDriverScriptLine& line, size_t from, size_t to)
{
    std::string joined;
    for (size_t i = from; i < to && i < line.arguments.size(); ++i)
        joined += (i > from ? " " : "") + line.arguments[i];
    std::string out;
    for (size_t i = 0; i < joined.size(); ++i) {
        if (joined[i] == '\\' && i + 1 < joined.size() && (joined[i + 1] == 'n' || joined[i + 1] == 't')) {
            out += joined[i + 1] == 'n' ? '\n' : '\t';
            ++i;
        } else {
            out += joined[i];
        }
    }
    return out;
}

std::string driverEditorEscaped(const std::string& text)
{
    std::string out;
    for (char c : text)
        out += c == '\n' ? std::string("\\n") : c == '\t' ? std::string("\\t") : std::string(1, c);
    return out;
}

std::string driverEditorSelection(UTextEditorView* editor)
{
    int32_t a = 0, b = 0;
    editor->getSelection(a, b);
    return "selection " + std::to_string(a) + " " + std::to_string(b);
}

bool driverTextEditor(const UDriverScriptLine& line, UDriverEvents::ScriptContext& context, std::string& error)
{
    UWindow* window = context.findWindow(line.arguments[0]);
    if (!window) {
        error = "no window " + line.arguments[0];
        return false;
    }
    const std::string& name = line.arguments[1];
    int32_t r[4] = {};
    for (int32_t i = 0; i < 4; ++i)
        if (!driverEditorNumber(line.arguments[size_t(2 + i)], r[i])) {
            error = "bad number " + line.arguments[size_t(2 + i)];
            return false;
        }
    int32_t style = 0;
    if (line.arguments.size() > 6 && !driverEditorNumber(line.arguments[6], style)) {
        error = "bad style " + line.arguments[6];
        return false;
    }
    if (driverEditors().count(name)) {
        error = "text editor " + name + " exists already";
        return false;
    }
    auto* editor = new UTextEditorView(FTypes::Rect(r[0], r[1], r[2], r[3]), style);
    window->addView(editor);
    driverEditors()[name] = editor;
    context.log.line("texteditor " + name + " at " + std::to_string(r[0]) + "," + std::to_string(r[1]));
    return true;
}

bool driverEditorText(const UDriverScriptLine& line, UDriverEvents::ScriptContext&, std::string& error)
{
    UTextEditorView* editor = driverEditorNamed(line.arguments[0], error);
    if (!editor)
        return false;
    editor->setText(driverEditorWords(line, 1, line.arguments.size()).c_str());
    return true;
}

bool driverEditorState(const UDriverScriptLine& line, UDriverEvents::ScriptContext& context, std::string& error)
{
    UTextEditorView* editor = driverEditorNamed(line.arguments[0], error);
    if (!editor)
        return false;
    const bool focused = gController && gController->getFocusView() == editor;
    context.log.line("editor " + line.arguments[0] + " text " + driverEditorEscaped(editor->getEditText().text()) + " "
                     + driverEditorSelection(editor) + " focus " + (focused ? "1" : "0"));
    return true;
}

bool driverEditorFind(const UDriverScriptLine& line, UDriverEvents::ScriptContext& context, std::string& error)
{
    UTextEditorView* editor = driverEditorNamed(line.arguments[0], error);
    if (!editor)
        return false;
    int32_t options = 0;
    if (line.arguments.size() > 2 && !driverEditorNumber(line.arguments[2], options)) {
        error = "bad options " + line.arguments[2];
        return false;
    }
    const bool found = editor->find(driverEditorWords(line, 1, 2).c_str(), options);
    context.log.line("editorfind " + line.arguments[0] + " found " + (found ? "1 " : "0 ") + driverEditorSelection(editor));
    return true;
}

bool driverEditorMenu(const UDriverScriptLine& line, UDriverEvents::ScriptContext& context, std::string& error)
{
    UTextEditorView* editor = driverEditorNamed(line.arguments[0], error);
    int32_t tag = 0;
    if (!editor)
        return false;
    if (!driverEditorNumber(line.arguments[1], tag)) {
        error = "bad tag " + line.arguments[1];
        return false;
    }
    FMessage select("MenuSelect");
    select.setInt("Tag", tag);
    const int32_t answered = editor->receiveMessage(&select);
    context.log.line("editormenu " + line.arguments[0] + " " + line.arguments[1] + " answered " + std::to_string(answered));
    return true;
}

// The windows own the editors; the names go with the script.
void driverTextEditorsEnd()
{
    driverEditors().clear();
}

const UDriverScriptCommandRegistration driverTextEditorRegistration("texteditor", 6, 7, &driverTextEditor,
                                                                    &driverTextEditorsEnd);
const UDriverScriptCommandRegistration driverEditorTextRegistration("editortext", 1, 64, &driverEditorText);
const UDriverScriptCommandRegistration driverEditorStateRegistration("editorstate", 1, 1, &driverEditorState);
const UDriverScriptCommandRegistration driverEditorFindRegistration("editorfind", 2, 3, &driverEditorFind);
const UDriverScriptCommandRegistration driverEditorMenuRegistration("editormenu", 2, 2, &driverEditorMenu);

// Drawn as a shown window is.
class UDriverStreamRoot : public UDriverRootView
{
public:
    using UDriverRootView::UDriverRootView;
    bool isAttached() const override { return true; }
};

void driverTextStreamScene(UDrawDevice& device, int32_t width, int32_t height, UDriverLog& log)
{
    auto* root = new UDriverStreamRoot(&device, width, height);
    const std::string text = "if(x)\nplain\n";
    auto* stream = new FMemoryStream;
    stream->writeRaw(text.data(), int64_t(text.size()));
    auto* viewer = new UTextStreamViewer(FTypes::Rect(0, 0, width, height), stream);
    const char* words[] = { "if", nullptr };
    auto* keywords = new UKeywordList(words);
    keywords->setColor(UColor::fromRGB(0x0000FF));
    viewer->setKeywordList(keywords);
    UFont font(viewer->getFont());
    font.setColor(UColor::fromRGB(0x000000));
    viewer->setFont(font);
    root->addView(viewer);
    root->drawUpdate(FTypes::Rect(0, 0, width, height), log);
    const int32_t x0 = font.getStringWidth(" ");
    const int32_t x1 = x0 + font.getStringWidth("if");
    const int32_t x2 = x1 + font.getStringWidth("(x)");
    log.line("streamviewer if " + std::to_string(x0) + " " + std::to_string(x1) + " rest " + std::to_string(x1) + " "
             + std::to_string(x2) + " line " + std::to_string(viewer->getLineHeight()));
    keywords->release();
    stream->release();
    root->release();
}

const UDriverSceneRegistration driverTextStreamRegistration("texteditor-stream", &driverTextStreamScene);

} // namespace
