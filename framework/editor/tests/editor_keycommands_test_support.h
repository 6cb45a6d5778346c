/*
 * Gives tests of key bindings a known starting point and lets them read bindings and dialogs back
 * as plain text. SetUp starts the app, makes sure a file system and a command manager exist, and
 * clears the manager before it registers its own commands. TearDown clears it again, so no binding
 * carries over to the next test. The manager is the global one and is not released here, while a
 * file system made here belongs to the fixture.
 */
#pragma once
#include "framework/commands/gcommandmanager.h"
#include "framework/commands/gmacrocommand.h"
#include "framework/files/fnativefilesystem.h"
#include "framework/files/fnpath.h"
#include "framework/gui/app/tests/app_test_support.h"
#include "framework/gui/app/ucontroller.h"
#include "platform/dialogs/dialogs.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

// The global command manager, emptied and filled with a few commands whose
// default keys are bound: File/Save Command+S, Edit/Copy Command+C,
// Edit/Paste Command+V, Edit/Undo Command+Z, and View/Zoom In and Zoom Out
// without keys. Macros are enabled.
class KeyCommandsFixture : public AppFixture
{
protected:
    void SetUp() override
    {
        startApp(1, "KeyCommandsTest");
        if (!gFileSystem)
            fileSystem = std::make_unique<FNFileSystem>();
        // The new object is not kept, so the constructor has to set gCommandManager itself: the
        // next line reads the global, and later calls go through it.
        if (!gCommandManager)
            new GCommandManager;
        manager = gCommandManager;
        clearManager();
        manager->setMacrosEnabled(true);
        manager->addCommandKey("File", "Save", UKeyCode('s', 0, UKeyCode::kCommand));
        manager->addCommandKey("Edit", "Copy", UKeyCode('c', 0, UKeyCode::kCommand));
        manager->addCommandKey("Edit", "Paste", UKeyCode('v', 0, UKeyCode::kCommand));
        manager->addCommandKey("Edit", "Undo", UKeyCode('z', 0, UKeyCode::kCommand));
        manager->findOrCreateCommand("View", "Zoom In");
        manager->findOrCreateCommand("View", "Zoom Out");
    }
    void TearDown() override
    {
        UController::setModalLoopRunner(nullptr);
        clearManager();
        // Goes before the app shuts down. The pointer is null when a file system already existed,
        // and reset() then does nothing.
        fileSystem.reset();
        AppFixture::TearDown();
    }
    void clearManager()
    {
        manager->removeAllKeyCommands();
        manager->removeAllCommands();
        // Takes the first category until none is left, because each removal shortens the list.
        while (manager->countCategories() > 0)
            manager->removeCategory(manager->getCategoryAt(0)->getName());
    }

    static UKeyCode key(char c, uint8_t modifiers = UKeyCode::kCommand) { return UKeyCode(uint8_t(c), 0, modifiers); }

    // The bindings of one command as file texts, in binding order.
    std::vector<std::string> keysOf(const char* category, const char* name) const
    {
        CmLinkedList list;
        manager->getKeyCommands(category, name, list);
        std::vector<std::string> texts;
        for (int32_t i = 0; i < list.getCount(); i++) {
            FString text;
            static_cast<GKeyCommand*>(list.at(i))->getKey().toString(text, false);
            // A std::string must not be built from a null pointer, so a key without text becomes
            // "".
            texts.push_back(text.text() ? text.text() : "");
        }
        list.removeAll();
        return texts;
    }
    // Every binding as "Category/Name=key", in binding order.
    std::vector<std::string> allBindings() const
    {
        std::vector<std::string> texts;
        for (int32_t i = 0; i < manager->countKeyCommands(); i++) {
            GKeyCommand* k = manager->getKeyCommandAt(i);
            FString text;
            k->getKey().toString(text, false);
            texts.push_back(std::string(k->getCategory()) + "/" + k->getCommandName() + "=" + text.text());
        }
        return texts;
    }
    static size_t alertsAsked()
    {
        size_t n = 0;
        for (const auto& a : platform::dialogs::script::asked())
            if (a.what == platform::dialogs::script::Asked::What::Alert)
                n++;
        return n;
    }
    // Each alert overwrites the one before, so the last wins; without any alert the text is empty.
    static std::string lastAlert()
    {
        std::string text;
        for (const auto& a : platform::dialogs::script::asked())
            if (a.what == platform::dialogs::script::Asked::What::Alert)
                text = a.alert.message;
        return text;
    }

    GCommandManager* manager = nullptr;
    std::unique_ptr<FNFileSystem> fileSystem;
};
