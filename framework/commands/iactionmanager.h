#pragma once
#include "framework/core/funknown.h"

#include <cstdint>

// The command manager as plug-ins and hosted components reach it. Texts it
// hands out belong to the manager and stay valid until the command or
// category changes.
class IActionManager : public FUnknown
{
public:
    // Finds or creates the command and marks it built-in (not a user command);
    // 0, or 1 when it cannot be made.
    virtual int32_t registerCommand(const char* category, const char* name) = 0;
    virtual int32_t removeCommand(const char* category, const char* name) = 0;
    virtual int32_t addPlugHandler(FUnknown* handler) = 0;
    // 0 removed, 1 not found.
    virtual int32_t removePlugHandler(FUnknown* handler) = 0;
    // 0 done, 4 not executable, 1 otherwise.
    virtual int32_t executeCommand(const char* category, const char* name) = 0;
    // 0 can run, 1 cannot.
    virtual int32_t canExecuteCommand(const char* category, const char* name) = 0;
    virtual int32_t getCategoryCount() = 0;
    // 0 and the text; 2 for a bad index or a null out pointer.
    virtual int32_t getCategoryName(int32_t index, const char** name) = 0;
    // -1 when there is none.
    virtual int32_t getCategoryIndex(const char* name) = 0;
    virtual int32_t getCategoryTitle(int32_t index, const char** title) = 0;
    // -1 for a bad index.
    virtual int32_t getCommandCount(int32_t categoryIndex) = 0;
    virtual int32_t getCommandName(int32_t categoryIndex, int32_t commandIndex, const char** name) = 0;
    virtual int32_t getCommandTitle(int32_t categoryIndex, int32_t commandIndex, const char** title) = 0;
    // The position, or -1; 2 for a bad category index or a null name, 4 when
    // the commands cannot be walked (in the same channel as positions).
    virtual int32_t getCommandIndex(int32_t categoryIndex, const char* name) = 0;
    // 0 and the texts of the last command run; 1 when they are empty; 2 for a
    // null out pointer.
    virtual int32_t getLastCommand(const char** category, const char** name) = 0;

    static constexpr FUID iid { 0x762F3F61, 0x11D14115, 0x92F97AC6, 0xF239460F };

protected:
    ~IActionManager() = default;
};

// A plug-in's command handler: 0 done (or, checking only, can be done), 4
// refused, anything else not handled.
class IActionHandler : public FUnknown
{
public:
    virtual int32_t interpret(const char* category, const char* name, bool checkOnly) = 0;

    static constexpr FUID iid { 0x9FC17BEB, 0x3A514077, 0xA25A7726, 0xD3D3D711 };

protected:
    ~IActionHandler() = default;
};

// Whether a plug-in's editor takes a command: 0 when it does.
class IEditorActionHandler : public FUnknown
{
public:
    virtual int32_t canInterpret(const char* category, const char* name) = 0;

    static constexpr FUID iid { 0x6B9BCBD8, 0xB24F4DFA, 0xA50E2FB9, 0xEC5D18F7 };

protected:
    ~IEditorActionHandler() = default;
};
