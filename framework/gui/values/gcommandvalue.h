#pragma once
#include "framework/gui/values/uvalue.h"

class GCommand;

// A two-state value whose target is a command: set to non-zero through the
// notifying road, it runs the command, each time. The command is borrowed.
class GCommandValue : public UValue
{
public:
    explicit GCommandValue(GCommand* command = nullptr);
    // Looks the command up in the command manager; without it, no target.
    GCommandValue(const char* category, const char* name);
    GCommandValue(const GCommandValue& other) = default;

    // The target when it is a command.
    GCommand* getCommand() const;

    CM_DECLARE_CLASS(GCommandValue, UValue)
};
