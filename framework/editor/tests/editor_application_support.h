#pragma once
#include "framework/commands/gaction.h"
#include "framework/commands/gcommandmanager.h"
#include "framework/core/fmessage.h"
#include "framework/editor/gapplication.h"
#include "framework/editor/gdocument.h"
#include "framework/files/farchive.h"
#include "framework/files/ffiletype.h"
#include "framework/files/fnpath.h"
#include "framework/files/fstream.h"
#include "framework/gui/app/tests/app_test_support.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

// A document holding one number; it counts how often it was read.
class AppTestDocument : public GDocument
{
    CM_DECLARE_CLASS(AppTestDocument, GDocument)
public:
    AppTestDocument() = default;
    AppTestDocument(const AppTestDocument& other) = default;
    bool isModified() const override { return modified; }
    void markSaved() override
    {
        modified = false;
        ++saves;
    }
    void close() override { closed = true; }
    bool load(FArchive& archive) override
    {
        ++reads;
        FStream* stream = archive.getStream();
        return stream && stream->readInt32(content);
    }
    bool store(FArchive& archive) const override
    {
        FStream* stream = archive.getStream();
        return stream && stream->writeInt32(content);
    }

    int32_t content = 0;
    bool modified = false;
    bool closed = false;
    int32_t saves = 0;
    static inline int32_t reads = 0;
};

// An editor application over AppTestDocument; opened documents join the
// document list and the last one is active.
class AppTestApplication : public GApplication
{
public:
    using GApplication::GApplication;
    using GApplication::openDocument;
    GDocument* newDocument(CmObject*) override
    {
        auto* document = new AppTestDocument;
        adopt(document);
        ++made;
        return document;
    }
    GDocument* openDocument(FPath* path, bool reload) override
    {
        GDocument* document = GApplication::openDocument(path, reload);
        if (document && !getDocuments().containsPointer(document))
            adopt(document);
        return document;
    }
    GDocument* getActiveDocument() override { return active; }
    const FFileType& getDocumentFileType() override
    {
        static const FFileType type("Test Document", "TDOC", "tdoc", "tdoc");
        return type;
    }
    void adopt(GDocument* document)
    {
        addDocument(document);
        owned.push_back(document);
        active = document;
    }
    ~AppTestApplication() override
    {
        for (GDocument* d : owned)
            d->release();
    }

    GDocument* active = nullptr;
    std::vector<GDocument*> owned;
    int32_t made = 0;
};

// A fresh headless world with an editor application of the mode and the
// global command manager holding the default key commands.
class EditorAppFixture : public ::testing::Test
{
protected:
    void startApp(int32_t mode, const char* name = "Test App")
    {
        environment = std::make_unique<AppTestEnvironment>();
        home = environment->home;
        if (!gCommandManager)
            new GCommandManager;
        GApplication::addDefaultKeyCommands();
        AppTestDocument::reads = 0;
        app = new AppTestApplication(mode, name);
    }
    void TearDown() override
    {
        if (app)
            app->release();
        app = nullptr;
        environment.reset();
    }
    // The application's answer to "Interpret" (or "CanInterpret") of the command.
    int32_t command(const char* category, const char* name, bool check = false)
    {
        auto* action = new GAction(category, name);
        FMessage message(check ? "CanInterpret" : "Interpret");
        message.setObject("Action", action, 1);
        return app->receiveMessage(&message);
    }
    std::string file(const std::string& name) const { return home + "/" + name; }
    // A document file with the number in it, written through the application.
    std::string writeDocument(const std::string& name, int32_t content)
    {
        AppTestDocument document;
        document.content = content;
        FNPath path(file(name).c_str(), FPath::kFile);
        EXPECT_TRUE(app->saveDocument(&document, &path));
        return file(name);
    }
    FNPath* newPath(const std::string& text) const { return new FNPath(text.c_str(), FPath::kFile); }

    std::unique_ptr<AppTestEnvironment> environment;
    std::string home;
    AppTestApplication* app = nullptr;
};
