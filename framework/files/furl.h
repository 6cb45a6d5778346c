#pragma once
#include "framework/files/fpath.h"

#include <cstdint>

class FUrlHandler;
class IBStream;

// The URL interface of component code (result codes 0, 1, 2).
class IUrl : public FUnknown
{
public:
    virtual int32_t setUrl(const char* text) = 0;
    // At most 1023 characters and the zero.
    virtual int32_t getFullPathC(char* buffer1024) = 0;
    virtual int32_t setUrlParts(const char* protocol, const char* host, uint16_t port, const char* file) = 0;
    // The stream stays the URL handler's; a caller that keeps it adds a reference.
    virtual int32_t openStream(IBStream** stream) = 0;

    static constexpr FUID iid { 0xE81976E8, 0xEFDC46B4, 0x8201FD4B, 0xF66433AD };

protected:
    ~IUrl() = default;
};

// A URL: protocol, host, port, file, user and password. The path part shows
// "protocol://host[:port]" as the root folder and the file's levels below it,
// so path operations work on URLs too. The handler of the protocol is bound on
// first need and owned by the URL. The password is never part of the text form
// and never stored. One thread at a time.
class FUrl : public FPath
{
public:
    static constexpr int32_t kFullPathCapacity = 1024;

    explicit FUrl(const char* text = "");
    // Host and file trimmed; the protocol's default port.
    FUrl(const char* protocol, const char* host, const char* file);
    // Host and file trimmed; the port as given.
    FUrl(const char* protocol, const char* host, uint16_t port, const char* file, const char* user = "",
         const char* password = "");
    // A source with a bound handler gives a copy that binds its own.
    FUrl(const FUrl& other);
    FUrl& operator=(const FUrl& other)
    {
        assign(other);
        return *this;
    }
    ~FUrl() override;

    int32_t queryInterface(const FUID& iid, void** obj) override;
    IUrl* asIUrl() { return &urlInterface; }

    // Parts missing from the text keep their values, except the host.
    void parse(const char* text);
    void setUrl(const char* text) { parse(text); }
    // User and password become empty; no default port is applied.
    void setUrlParts(const char* protocol, const char* host, uint16_t port, const char* file);
    void assign(const FUrl& other);

    // The text form, without user and password; true when it is not empty.
    bool toString(FTypes::String& out) const;
    void getFullPathC(char* buffer1024) const;

    const FTypes::String& getProtocol() const { return protocol; }
    const FTypes::String& getHost() const { return host; }
    uint16_t getPort() const { return port; }
    const FTypes::String& getFile() const { return file; }
    const FTypes::String& getUser() const { return user; }
    const FTypes::String& getPassword() const { return password; }
    void setProtocol(const char* text) { protocol = text ? text : ""; buildPath(); }
    void setHost(const char* text) { host = text ? text : ""; buildPath(); }
    void setPort(uint16_t p) { port = p; buildPath(); }
    void setUser(const char* text) { user = text ? text : ""; }
    void setPassword(const char* text) { password = text ? text : ""; }
    // The text is percent-escaped first when asked.
    void setFile(const char* text, bool escapeText);

    void descend(const char* name, int32_t kind) override;
    bool ascend() override;
    bool isRoot() const override;
    bool getFullPath(FTypes::String& out) const override;
    bool setFullPath(const char* text, int32_t kind) override;

    // The first registered handler of the protocol that its factory makes.
    bool bindHandler();
    FUrlHandler* getHandler() const { return handler; }
    // The port of the protocol's first registry entry; false when none.
    bool applyDefaultPort();
    // 2 without out, 1 when no handler binds or its open fails, else 0.
    int32_t openStream(IBStream** out);

    static void escape(FTypes::String& text);
    // A '%' and two hexadecimal digits become their byte (a missing or wrong
    // digit counts as 0), scanning once. An escape that decodes to the zero
    // byte is kept as written, so the text can never be cut short by it.
    static void unescape(FTypes::String& text);

    bool isEqual(const CmObject* other) const override;
    // The password is stored as an empty text.
    bool load(FArchive& archive) override;
    bool store(FArchive& archive) const override;
    bool storeAttributes(FAttributes& list) const override;
    bool loadAttributes(FAttributes& list) override;

    // Gives the path part its folder, name and kind from the parts.
    void buildPath();

    CM_DECLARE_CLASS(FUrl, FPath)

private:
    void releaseHandler();

    FUrlHandler* handler = nullptr;
    FTypes::String protocol;
    FTypes::String host;
    uint16_t port = 0;
    FTypes::String file;
    FTypes::String user;
    FTypes::String password;

    class UrlInterface final : public IUrl
    {
    public:
        explicit UrlInterface(FUrl* owner) : owner(owner) {}
        int32_t queryInterface(const FUID& iid, void** obj) override { return owner->queryInterface(iid, obj); }
        int32_t addRef() override { return owner->incRef(); }
        int32_t release() override { return owner->decRef(); }
        int32_t setUrl(const char* text) override;
        int32_t getFullPathC(char* buffer1024) override;
        int32_t setUrlParts(const char* protocol, const char* host, uint16_t port, const char* file) override;
        int32_t openStream(IBStream** stream) override;

    private:
        FUrl* owner;
    };
    UrlInterface urlInterface { this };
};
