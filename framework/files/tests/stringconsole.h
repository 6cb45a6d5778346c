#pragma once
#include "framework/files/fconsole.h"

#include <string>

// A console for tests that keeps what is written to it.
class StringConsole : public FConsole
{
public:
    int32_t write(const char* text) override
    {
        written += text;
        return 0;
    }
    char readChar() override { return 0; }
    StringConsole* clone() const override { return new StringConsole(*this); }
    std::string written;
};
