#pragma once
#include <cstdint>
#include <string>
#include <vector>

// The program's modal dialogs: file and folder choosers, alerts, questions
// and the login prompt. A backend shows them; the toolkit installs one that
// draws them, and until then (and in tests) the scripted backend answers from
// a queue. Every call may come from any thread; a backend that must show its
// dialog on the main thread waits there itself.
namespace platform::dialogs {

enum class FileDialogKind : int32_t {
    OpenFile = 0,
    OpenFiles = 1,
    SaveFile = 2,
    ChooseFolder = 3,
    ChooseOrCreateFolder = 4, // the caller makes the folder when it is missing
};

struct FileFilter
{
    std::string name;      // shown to the user
    std::string extension; // without the dot; empty matches every file
    uint32_t typeCode = 0; // the type's four-character code; 0 none
};

struct FileDialogRequest
{
    FileDialogKind kind = FileDialogKind::OpenFile;
    std::string title;
    std::vector<FileFilter> filters; // empty: no type filter
    int32_t defaultFilter = 0;
    std::string startFolder; // native (UTF-8); empty: wherever the dialog starts by itself
    std::string proposedName; // a save dialog's name to start with (UTF-8); empty: none
    // The toolkit's objects, opaque here: a view shown inside the dialog (with
    // a value for it, 0 none) and the window the dialog opens over. A backend
    // that draws no toolkit dialog ignores them.
    void* accessory = nullptr;
    int32_t accessoryValue = 0;
    void* parentWindow = nullptr;
};

enum class AlertKind : int32_t {
    Note = 0,     // a message with up to two buttons
    Question = 1, // a question with up to three buttons
};

struct AlertRequest
{
    AlertKind kind = AlertKind::Note;
    std::string message;
    std::string explanation;
    std::vector<std::string> buttons; // empty: one "OK" button
    std::string option; // a check box offered with the question; empty: none
};

struct LoginRequest
{
    std::string title;
    std::string message;
    std::string initialName;
    std::string initialPassword; // never logged or recorded
};

// A colour chooser's request and answer: 16-bit channels.
struct ColorRequest
{
    std::string title;
    uint16_t red = 0;
    uint16_t green = 0;
    uint16_t blue = 0;
};

// What shows the dialogs.
class Backend
{
public:
    virtual ~Backend() = default;
    // The chosen native paths; none when cancelled.
    virtual std::vector<std::string> runFileDialog(const FileDialogRequest& request) = 0;
    // The index of the button chosen, 0 for the first.
    virtual int32_t runAlert(const AlertRequest& request) = 0;
    // As runAlert, also telling whether the request's option was ticked; a
    // backend without check boxes answers it unticked.
    virtual int32_t runAlertWithOption(const AlertRequest& request, bool& optionTicked)
    {
        optionTicked = false;
        return runAlert(request);
    }
    // True with the two texts filled on OK; false (texts untouched) on Cancel.
    virtual bool runLogin(const LoginRequest& request, std::string& name, std::string& password) = 0;
    // True with the chosen colour in the answer; false (answer untouched) on
    // Cancel. By default the toolkit's colour chooser runs, when one is set.
    virtual bool runColorDialog(const ColorRequest& request, ColorRequest& answer);
};

// The toolkit's own colour chooser, which backends without one of their own
// use; null: none, and every colour dialog is cancelled.
using ColorChooser = bool (*)(const ColorRequest& request, ColorRequest& answer);
void setColorChooser(ColorChooser chooser);

// Installs a backend (not owned); null returns to the scripted one. Answers
// the backend that was installed before.
Backend* setBackend(Backend* backend);

std::vector<std::string> runFileDialog(const FileDialogRequest& request);
// A note alert: the index of the button chosen, 0 for the first.
int32_t showAlert(const std::string& message, const std::string& explanation = {},
                  const std::vector<std::string>& buttons = {});
// A question: the number of the button chosen, 1 for the first.
int32_t ask(const std::string& message, const std::string& explanation, const std::string& button1,
            const std::string& button2 = {}, const std::string& button3 = {});
// A question offering a check box (such as "Do not show this message again");
// optionTicked tells its state when the question was answered.
int32_t askWithOption(const std::string& message, const std::string& explanation, const std::string& option,
                      bool& optionTicked, const std::string& button1, const std::string& button2 = {},
                      const std::string& button3 = {});
bool askLogin(const LoginRequest& request, std::string& name, std::string& password);
// A colour chooser starting at the request's colour; true with the choice.
bool chooseColor(const ColorRequest& request, ColorRequest& answer);

// The scripted backend: answers are taken in the order they were queued. An
// answer of another kind than the dialog asked for cancels that dialog (and
// is used up), so a script that is out of step shows at once. With the queue
// empty a file dialog and the login are cancelled and an alert answers its
// first button.
namespace script {

void answerFiles(const std::vector<std::string>& paths);
void answerCancel();
// 0 for the first button; optionTicked answers a question's check box.
void answerButton(int32_t index, bool optionTicked = false);
void answerLogin(const std::string& name, const std::string& password);
// The colour a colour dialog answers with; answerCancel cancels one.
void answerColor(uint16_t red, uint16_t green, uint16_t blue);
// Drops the queued answers and the record of what was asked.
void reset();
size_t pendingAnswers();

// What was asked, in order (passwords are never recorded).
struct Asked
{
    enum class What { FileDialog, Alert, Login, Color } what;
    FileDialogRequest file;
    AlertRequest alert;
    std::string loginTitle;
    std::string loginMessage;
    std::string loginInitialName;
    ColorRequest color;
};
std::vector<Asked> asked();

} // namespace script

} // namespace platform::dialogs
