/*
 * Sends each dialog call to the installed backend, or to the scripted one when none is installed.
 * The free functions build the request and pass it on; the scripted backend records it, then takes
 * one answer off its queue. The functions in script fill and inspect that same single backend,
 * even while another is installed. One mutex guards its queue and record; the two installed
 * pointers are atomics.
 */
#include "platform/dialogs/dialogs.h"

#include <atomic>
#include <deque>
#include <mutex>

namespace platform::dialogs {

namespace {

// The kind tells which fields count. The script functions fill this by position in braces, so a
// new or moved field means changing them too.
struct DialogsAnswer
{
    enum class Kind { Files, Cancel, Button, Login, Color } kind;
    std::vector<std::string> paths;
    int32_t button = 0;
    bool ticked = false;
    std::string name;
    std::string password;
    ColorRequest color;
};

class ScriptedBackend final : public Backend
{
public:
    std::vector<std::string> runFileDialog(const FileDialogRequest& request) override
    {
        std::lock_guard<std::mutex> guard(lock);
        // The braces follow the field order of Asked. The copied request keeps accessory and
        // parentWindow as bare pointers, which the record may outlive.
        script::Asked a { script::Asked::What::FileDialog, request, {}, {}, {}, {}, {} };
        log.push_back(a);
        DialogsAnswer answer;
        // take() runs first, so an answer of the wrong kind has already left the queue when the
        // dialog is cancelled.
        if (!take(answer) || answer.kind != DialogsAnswer::Kind::Files)
            return {};
        if (request.kind != FileDialogKind::OpenFiles && answer.paths.size() > 1)
            answer.paths.resize(1);
        return answer.paths;
    }

    int32_t runAlert(const AlertRequest& request) override
    {
        bool ticked = false;
        // The lock is not taken here: runAlertWithOption takes it, and std::mutex cannot be locked
        // twice by one thread.
        return runAlertWithOption(request, ticked);
    }

    int32_t runAlertWithOption(const AlertRequest& request, bool& optionTicked) override
    {
        std::lock_guard<std::mutex> guard(lock);
        optionTicked = false;
        script::Asked a { script::Asked::What::Alert, {}, request, {}, {}, {}, {} };
        log.push_back(a);
        DialogsAnswer answer;
        // No buttons means one "OK", so index 0 is valid and 1 is not. With two buttons a queued
        // index of 2 falls back to 0, with the option unticked.
        int32_t count = request.buttons.empty() ? 1 : int32_t(request.buttons.size());
        if (!take(answer) || answer.kind != DialogsAnswer::Kind::Button || answer.button < 0
            || answer.button >= count)
            return 0;
        optionTicked = answer.ticked && !request.option.empty();
        return answer.button;
    }

    bool runLogin(const LoginRequest& request, std::string& name, std::string& password) override
    {
        std::lock_guard<std::mutex> guard(lock);
        // The fields are picked one by one; storing the whole request would put initialPassword
        // into the record.
        script::Asked a { script::Asked::What::Login, {}, {}, request.title, request.message, request.initialName, {} };
        log.push_back(a);
        DialogsAnswer answer;
        if (!take(answer) || answer.kind != DialogsAnswer::Kind::Login)
            return false;
        name = answer.name;
        password = answer.password;
        return true;
    }

    bool runColorDialog(const ColorRequest& request, ColorRequest& answer) override
    {
        std::lock_guard<std::mutex> guard(lock);
        script::Asked a { script::Asked::What::Color, {}, {}, {}, {}, {}, request };
        log.push_back(a);
        DialogsAnswer queued;
        if (!take(queued) || queued.kind != DialogsAnswer::Kind::Color)
            return false;
        // Copying the request first carries its title over; a queued colour holds just the
        // channels.
        answer = request;
        answer.red = queued.color.red;
        answer.green = queued.color.green;
        answer.blue = queued.color.blue;
        return true;
    }

    void queue(DialogsAnswer answer)
    {
        std::lock_guard<std::mutex> guard(lock);
        answers.push_back(std::move(answer));
    }

    void reset()
    {
        std::lock_guard<std::mutex> guard(lock);
        answers.clear();
        log.clear();
    }

    size_t pending()
    {
        std::lock_guard<std::mutex> guard(lock);
        return answers.size();
    }

    std::vector<script::Asked> record()
    {
        std::lock_guard<std::mutex> guard(lock);
        return log;
    }

private:
    // The caller must hold the lock. With an empty queue the answer is left as it was.
    bool take(DialogsAnswer& answer)
    {
        if (answers.empty())
            return false;
        answer = std::move(answers.front());
        answers.pop_front();
        return true;
    }

    std::mutex lock;
    std::deque<DialogsAnswer> answers;
    std::vector<script::Asked> log;
};

ScriptedBackend& scripted()
{
    static ScriptedBackend backend;
    return backend;
}

std::atomic<Backend*> installed { nullptr };
std::atomic<ColorChooser> colorChooser { nullptr };

Backend& current()
{
    // Loaded once, so the test and the use see the same pointer even if setBackend runs in
    // between. setBackend does not wait for running dialogs, so a replaced backend must stay alive
    // until they return.
    Backend* b = installed.load();
    return b ? *b : scripted();
}

} // namespace

bool Backend::runColorDialog(const ColorRequest& request, ColorRequest& answer)
{
    ColorChooser chooser = colorChooser.load();
    return chooser && chooser(request, answer);
}

void setColorChooser(ColorChooser chooser)
{
    colorChooser.store(chooser);
}

bool chooseColor(const ColorRequest& request, ColorRequest& answer)
{
    return current().runColorDialog(request, answer);
}

// The exchange is one atomic step. Null comes back when the scripted backend was in use, and
// passing that null again restores it.
Backend* setBackend(Backend* backend)
{
    return installed.exchange(backend);
}

std::vector<std::string> runFileDialog(const FileDialogRequest& request)
{
    return current().runFileDialog(request);
}

int32_t showAlert(const std::string& message, const std::string& explanation, const std::vector<std::string>& buttons)
{
    AlertRequest r;
    r.kind = AlertKind::Note;
    r.message = message;
    r.explanation = explanation;
    r.buttons = buttons;
    if (r.buttons.size() > 2)
        r.buttons.resize(2);
    return current().runAlert(r);
}

int32_t ask(const std::string& message, const std::string& explanation, const std::string& button1,
            const std::string& button2, const std::string& button3)
{
    AlertRequest r;
    r.kind = AlertKind::Question;
    r.message = message;
    r.explanation = explanation;
    // Empty texts are skipped and the result numbers the buttons that remain: with "Yes", "" and
    // "No", choosing "No" is index 1 and returns 2, not 3. Three empty texts leave the single
    // "OK".
    for (const std::string* b : { &button1, &button2, &button3 }) {
        if (!b->empty())
            r.buttons.push_back(*b);
    }
    return current().runAlert(r) + 1;
}

int32_t askWithOption(const std::string& message, const std::string& explanation, const std::string& option,
                      bool& optionTicked, const std::string& button1, const std::string& button2,
                      const std::string& button3)
{
    AlertRequest r;
    r.kind = AlertKind::Question;
    r.message = message;
    r.explanation = explanation;
    r.option = option;
    for (const std::string* b : { &button1, &button2, &button3 }) {
        if (!b->empty())
            r.buttons.push_back(*b);
    }
    // Cleared first, so a backend that leaves it alone reports an unticked option.
    optionTicked = false;
    return current().runAlertWithOption(r, optionTicked) + 1;
}

bool askLogin(const LoginRequest& request, std::string& name, std::string& password)
{
    return current().runLogin(request, name, password);
}

namespace script {

void answerFiles(const std::vector<std::string>& paths)
{
    DialogsAnswer a { DialogsAnswer::Kind::Files, paths, 0, false, {}, {}, {} };
    // An empty choice is a cancel.
    if (paths.empty())
        a.kind = DialogsAnswer::Kind::Cancel;
    scripted().queue(std::move(a));
}

void answerCancel()
{
    scripted().queue({ DialogsAnswer::Kind::Cancel, {}, 0, false, {}, {}, {} });
}

// The index is checked when an alert takes it, since the number of buttons is known only then. It
// counts from 0, so answerButton(1) makes ask() return 2.
void answerButton(int32_t index, bool optionTicked)
{
    scripted().queue({ DialogsAnswer::Kind::Button, {}, index, optionTicked, {}, {}, {} });
}

void answerLogin(const std::string& name, const std::string& password)
{
    scripted().queue({ DialogsAnswer::Kind::Login, {}, 0, false, name, password, {} });
}

void answerColor(uint16_t red, uint16_t green, uint16_t blue)
{
    DialogsAnswer a { DialogsAnswer::Kind::Color, {}, 0, false, {}, {}, {} };
    a.color.red = red;
    a.color.green = green;
    a.color.blue = blue;
    scripted().queue(std::move(a));
}

void reset()
{
    scripted().reset();
}

size_t pendingAnswers()
{
    return scripted().pending();
}

std::vector<Asked> asked()
{
    return scripted().record();
}

} // namespace script

} // namespace platform::dialogs
