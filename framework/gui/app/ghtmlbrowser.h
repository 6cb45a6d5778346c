#pragma once
#include "framework/base/cmobject.h"

#include <cstdint>
#include <string>

class CmContainer;
class FPath;

// Asked first to open an address; true when it took it.
class IURLHandler
{
public:
    virtual ~IURLHandler() = default;
    virtual bool open(const char* address) = 0;
};

// Opens web addresses, new mail messages and local files in the user's
// default programs (platform/launch: a URL with a scheme, never through a
// shell, never a text beginning with "-"). Links post it "openURL" and
// "mailTo" messages. One per program, in gHTMLBrowser. Main thread.
class GHTMLBrowser : public CmObject
{
    CM_DECLARE_IDENTITY(GHTMLBrowser, CmObject)
public:
    // 1 in the standalone program, 0 in the plug-in; opening is the same.
    explicit GHTMLBrowser(int32_t kind = 0);
    GHTMLBrowser(const GHTMLBrowser& other) = default;
    // Withdraws the messages still posted to it.
    ~GHTMLBrowser() override;
    GHTMLBrowser* clone() const override { return new GHTMLBrowser(*this); }

    // "openURL" and "mailTo" with the text "address"; 1 for both.
    int32_t receiveMessage(FMessage* message) override;
    // True in every case; an address that is no URL opens nothing.
    bool openURL(const char* address);
    // Null subject or body leaves it out; an empty one is still written.
    // Nothing is attached.
    bool sendMail(const char* address, const char* subject, const char* body, CmContainer* attachments);
    // False, after telling the user, when the file is missing.
    bool openFile(FPath* path, const char* anchor);
    void setURLHandler(IURLHandler* handler) { urlHandler = handler; }
    int32_t getKind() const { return kind; }

    static void postOpenURL(CmObject* receiver, const char* address);
    static void postMailTo(CmObject* receiver, const char* address);
    static bool isURL(const char* text);
    static bool isEmailAddress(const char* text);
    // The "mailto:" text sendMail opens.
    static void makeMailAddress(const char* address, const char* subject, const char* body, std::string& out);

private:
    int32_t kind;
    IURLHandler* urlHandler = nullptr;
};

// Says in one line, on stderr and in an alert, that something could not be
// opened. Main thread.
void reportCannotOpen(const char* message);
// Says so of every address or file the desktop's opener failed at since the
// last call; the controller's idle pass asks. Main thread.
void reportFailedOpenings();

// The program's browser object, null until set-up makes it; the shut-down
// function "GHTMLBrowser" deletes it.
extern GHTMLBrowser* gHTMLBrowser;
