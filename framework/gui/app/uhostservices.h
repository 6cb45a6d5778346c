#pragma once
#include "framework/base/cmobject.h"
#include "framework/core/fhostclasses.h"
#include "framework/core/funknown.h"

#include <cstdint>

class UMenu;

// What the program's application offers components: its name and folder, the
// UI language and translation, commands, opening files and a start-up text.
class IHostApplication : public FUnknown
{
public:
    virtual int32_t getApplicationName(char* buffer) = 0;
    virtual int32_t getApplicationText2(char* buffer) = 0;
    virtual int32_t getApplicationText3(char* buffer) = 0;
    // Writes the program's "Contents" folder into the buffer the argument points at.
    virtual int32_t getApplicationPath(char** buffer) = 0;
    virtual int32_t getReserved(int32_t* value) = 0;
    virtual int32_t getLanguage(char* buffer) = 0;
    virtual int32_t translate(const char* text, char* buffer, int32_t length) = 0;
    virtual int32_t executeCommand(const char* category, const char* name, bool execute) = 0;
    virtual int32_t openFile(const char* path, const char* projectFolder) = 0;

    static constexpr FUID iid { 0xCC0B7716, 0x362B4EE5, 0x89EE5F41, 0x5458463F };
    // A second id the same face answers.
    static constexpr FUID iid2 { 0x14129EE3, 0x811948A8, 0x83C6B4BA, 0x6FBAE976 };

protected:
    ~IHostApplication() = default;
};

// The older extension of the primary face, under the same id.
class IHostApplicationObsolete : public IHostApplication
{
public:
    virtual int32_t setApplicationOption(int32_t* value) = 0;
    virtual int32_t openFilePaths(FUnknown* path, FUnknown* projectFolder) = 0;
    virtual int32_t showSplashText(const char* text) = 0;

protected:
    ~IHostApplicationObsolete() = default;
};

class IHostApplication2 : public FUnknown
{
public:
    virtual int32_t openFilePaths(FUnknown* path, FUnknown* projectFolder) = 0;

    static constexpr FUID iid { 0x43B13CC1, 0x1B754432, 0xA09CD952, 0x7C1DD0AC };

protected:
    ~IHostApplication2() = default;
};

class ISplashDisplay : public FUnknown
{
public:
    virtual int32_t showSplashText(const char* text) = 0;

    static constexpr FUID iid { 0x5A104B3A, 0x09D34D46, 0xA3979A37, 0x5775A157 };

protected:
    ~ISplashDisplay() = default;
};

// Command items that a component adds to the application's menus, tagged so
// that it can take them out again.
class IHostMenuBar : public FUnknown
{
public:
    virtual int32_t addMenuItem(uint64_t tag, const char* menuTitle, int32_t itemFlags, int32_t separator,
                                const char* category, const char* name) = 0;
    virtual int32_t removeMenuItems(uint64_t tag) = 0;

    static constexpr FUID iid { 0x231C02C4, 0x81A04725, 0x9C48705D, 0x5EDC66B3 };

protected:
    ~IHostMenuBar() = default;
};

class IComparer : public FUnknown
{
public:
    // 0 when both are the same object, 1 otherwise.
    virtual int32_t isSame(FUnknown* a, FUnknown* b) = 0;
    // The objects' own order; 2 when either is no object.
    virtual int32_t compare(FUnknown* a, FUnknown* b, int32_t* order) = 0;

    static constexpr FUID iid { 0x0407EB04, 0x37134E28, 0x9A8234AB, 0x4877B109 };

protected:
    ~IComparer() = default;
};

// The host services of the application: every operation reads the global
// application, controller, translator or command manager. The FUnknown
// operations are the concrete class's.
class UHostApplication : public IHostApplicationObsolete, public IHostApplication2, public ISplashDisplay
{
public:
    int32_t getApplicationName(char* buffer) override;
    int32_t getApplicationText2(char* buffer) override;
    int32_t getApplicationText3(char* buffer) override;
    int32_t getApplicationPath(char** buffer) override;
    int32_t getReserved(int32_t* value) override;
    int32_t getLanguage(char* buffer) override;
    int32_t translate(const char* text, char* buffer, int32_t length) override;
    int32_t executeCommand(const char* category, const char* name, bool execute) override;
    int32_t openFile(const char* path, const char* projectFolder) override;
    int32_t setApplicationOption(int32_t* value) override;
    int32_t openFilePaths(FUnknown* path, FUnknown* projectFolder) override;
    int32_t showSplashText(const char* text) override;

    // The optional handler of setApplicationOption (not owned); none in the plain application.
    static void setOptionHandler(CmObject* handler);

protected:
    ~UHostApplication() = default;
};

// The classes made on this one, for the callers of this header.
#include "framework/gui/app/ucomparer.h"
#include "framework/gui/app/uhostmenubar.h"
#include "framework/gui/app/uplugincontext.h"
