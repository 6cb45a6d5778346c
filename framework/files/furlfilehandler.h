#pragma once
#include "framework/files/furlhandler.h"

// "file" URLs: the URL's file part, unescaped, is a native path read through
// the global file system.
class FUrlFileHandler : public FUrlHandler
{
public:
    explicit FUrlFileHandler(FUrl* url = nullptr) : FUrlHandler(url) {}
    // Serves the same URL and shares the stream (one more reference).
    FUrlFileHandler(const FUrlFileHandler& other);
    ~FUrlFileHandler() override;

    bool open() override;
    bool close() override;
    int64_t getSize() override { return size; }

    // Registers "file" (default port 0) once; the start-up hook calls it.
    static bool registerFileProtocol();

    CM_DECLARE_CLASS(FUrlFileHandler, FUrlHandler)

private:
    int64_t size = 0;
};
