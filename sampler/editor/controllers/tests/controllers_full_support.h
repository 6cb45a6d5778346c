#pragma once
#include "controllers_test_support.h"

#include "framework/base/cmarray.h"
#include "framework/gui/app/umodaldialog.h"
#include "platform/dialogs/dialogs.h"
#include "sampler/editor/controllers/briselfulleditor.h"
#include "sampler/files/fvstfilesystem.h"
#include "sampler/files/platformutils.h"

#include <functional>
#include <string>
#include <vector>

namespace controllerstest {

// The items of a menu as lines: sub-menu items follow their sub-menu's
// title with "> " in front; separators are "-".
inline void flattenMenu(UMenu* menu, std::vector<std::string>& lines, const std::string& prefix = "")
{
    for (int32_t i = 0; i < menu->countItems(); ++i) {
        UMenuItem* item = menu->getItem(i);
        if (item->isSeparator()) {
            lines.push_back(prefix + "-");
            continue;
        }
        lines.push_back(prefix + item->getTitle());
        if (UMenu* sub = item->getSubMenu())
            flattenMenu(sub, lines, prefix + "> ");
    }
}

// The full editor as the tests run it: command menus are recorded and,
// when asked, the item with a title is chosen as a user would.
class FullTestEditor : public BriselFullEditor
{
public:
    using BriselFullEditor::BriselFullEditor;

    static VstSamplerEditor* make(VstSampler* instrument) { return new FullTestEditor(instrument); }

    std::vector<std::string> menuLines;
    std::string choose;
    int32_t popupAnswer = -1;
    // Command menus open as the editor opens them, in a menu window.
    bool realCommandMenus = false;

protected:
    bool popupCommandMenu(UMenu* menu) override
    {
        if (realCommandMenus)
            return BriselFullEditor::popupCommandMenu(menu);
        menuLines.clear();
        flattenMenu(menu, menuLines);
        if (!choose.empty())
            if (UMenuItem* item = findTitled(menu, choose))
                item->select();
        choose.clear();
        return true;
    }
    bool popupMenu(UMenu* menu, int32_t checkIndex, int32_t& tag) override
    {
        (void)checkIndex;
        menuLines.clear();
        flattenMenu(menu, menuLines);
        tag = popupAnswer;
        return popupAnswer != -1;
    }

private:
    static UMenuItem* findTitled(UMenu* menu, const std::string& title)
    {
        for (int32_t i = 0; i < menu->countItems(); ++i) {
            UMenuItem* item = menu->getItem(i);
            if (!item->isSeparator() && title == item->getTitle())
                return item;
            if (item->isKindOf("UMenu"))
                if (UMenuItem* found = findTitled(static_cast<UMenu*>(item), title))
                    return found;
        }
        return nullptr;
    }
};

// The full editor whose content information is counted instead of shown,
// and whose content description a test may answer.
class ContentInfoTestEditor : public FullTestEditor
{
public:
    using FullTestEditor::FullTestEditor;

    int32_t shownContentInfos = -1;
    std::function<bool(CmObject*)> description;

protected:
    bool showContentInfos(CmContainer& descriptions, const char*) override
    {
        shownContentInfos = descriptions.getCount();
        return true;
    }
    bool askContentDescription(CmObject* info, const char* title) override
    {
        return description ? description(info) : BriselEditor::askContentDescription(info, title);
    }
};

// An opened instrument whose editor is the full editor.
class FullEditorFixture : public EditorFixture
{
protected:
    FullEditorFixture() { setPluginEditorFactory(&FullTestEditor::make); }
    ~FullEditorFixture() override
    {
        UController::setModalLoopRunner(nullptr);
        platform::dialogs::script::reset();
    }

    void SetUp() override
    {
        EditorFixture::SetUp();
        platform::dialogs::script::reset();
    }

    FullTestEditor* full() { return static_cast<FullTestEditor*>(pluginuitest::pluginUIEditorOf(host)); }

    template <class T> T* page(const char* name, const char* className)
    {
        return static_cast<T*>(full()->findControllerObject(name, className));
    }

    void makeCurrent(VstSample* zone)
    {
        sampler->changeCurrentSample(zone);
        full()->notify(IVsEditor::kNotifySampleChanged);
    }

    // A key pressed and let go in the editor's window.
    void pressKey(const char* key, int32_t modifiers = 0)
    {
        UWindow* window = full()->getEditorWindow();
        ASSERT_NE(window, nullptr);
        platform::ui::Event event;
        event.type = platform::ui::EventType::keyDown;
        event.window = window->getPlatformWindow();
        event.keysym = platform::ui::keysymFromName(key);
        ASSERT_NE(event.keysym, 0u) << key;
        event.modifiers = modifiers;
        if (event.keysym >= 0x20 && event.keysym <= 0x7e)
            event.text = std::string(1, char(event.keysym));
        pluginUIHeadless().inject(event);
        event.type = platform::ui::EventType::keyUp;
        pluginUIHeadless().inject(event);
        pluginUIPump();
    }

    // The focus program's chunk as the host would store it.
    std::vector<unsigned char> programChunk()
    {
        void* data = nullptr;
        const int32_t size = sampler->getChunk(&data, true);
        if (size <= 0 || !data)
            return {};
        auto* bytes = static_cast<unsigned char*>(data);
        return std::vector<unsigned char>(bytes, bytes + size);
    }

    // Every modal window that opens from here on runs the step instead of
    // waiting for events; it ends when the step returns.
    void onEachDialog(std::function<void(UWindow*)> step)
    {
        UController::setModalLoopRunner([this, step](UWindow* w) {
            ++dialogsRun;
            step(w);
        });
    }
    // The dialog's OK (1) or Cancel (-1) button pressed.
    static void pressDialogButton(UWindow* w, int32_t tag)
    {
        UControl* button = UModalDialog::findControl(w, tag);
        ASSERT_NE(button, nullptr) << tag;
        button->getValue()->setValueNotify(button->getValue()->getMax());
    }

    // Every content file unmounted.
    static void unmountAllContent(FVstFileSystem* fileSystem)
    {
        CmArray entries;
        fileSystem->collectEntries(entries);
        std::vector<std::string> tokens;
        for (int32_t i = 0; i < entries.getCount(); ++i)
            if (auto* entry = cmCast<ArchiveEntry>(entries.at(i)))
                tokens.push_back(entry->token.text());
        entries.removeAll();
        for (const std::string& token : tokens)
            fileSystem->unmountArchive(token.c_str(), false, false);
    }

    int32_t dialogsRun = 0;

    int32_t countAlerts()
    {
        int32_t n = 0;
        for (const auto& asked : platform::dialogs::script::asked())
            if (asked.what == platform::dialogs::script::Asked::What::Alert)
                ++n;
        return n;
    }
};

} // namespace controllerstest
