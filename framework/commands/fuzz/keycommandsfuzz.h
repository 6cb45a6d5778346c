#pragma once
#include "framework/commands/gcommandmanager.h"
#include "framework/commands/gcommandservices.h"
#include "framework/commands/gmacrocommand.h"
#include "framework/files/fmemorystream.h"
#include "framework/xml/fattributes.h"

#include <cstdint>
#include <cstdlib>

// A manager of its own per input, with a few commands, keys and a macro, and
// services that show no alerts. After the read the manager writes its tree,
// which must read back.
class KeyCommandsFuzzRun : public GCommandServices
{
public:
    KeyCommandsFuzzRun()
    {
        GCommandServices::set(this);
        manager = new GCommandManager;
        manager->setMacrosEnabled(true);
        manager->addCommandKey("File", "Save", UKeyCode('s', 0, UKeyCode::kCommand));
        manager->addCommandKey("Edit", "Copy", UKeyCode('c', 0, UKeyCode::kCommand));
        manager->addCommandKey("Edit", "Undo", UKeyCode('z', 0, UKeyCode::kCommand));
        manager->addCommandKey("View", "Zoom", UKeyCode(0, 44, 0));
        if (GMacroCommand* macro = manager->createMacro("Both", nullptr)) {
            macro->addStep(manager->findCommand("Edit", "Copy"));
            macro->addStep(macro);
        }
    }
    ~KeyCommandsFuzzRun() override
    {
        auto* list = new FAttributes;
        if (!manager->storeAttributes(*list) || !manager->loadAttributes(*list))
            abort();
        list->decRef();
        manager->release();
        GCommandServices::set(nullptr);
    }
    void showAlert(const char*) override {}

    // The bytes as a stream from its start; the caller releases it.
    static FMemoryStream* stream(const uint8_t* data, size_t size)
    {
        auto* s = new FMemoryStream;
        s->writeRaw(data, int64_t(size));
        s->rewind();
        return s;
    }

    GCommandManager* manager;
};
