#pragma once
#include "framework/xml/fxmlparser.h"
#include "sampler/model/vstxmlnodes.h"

#include <cstdint>

class CmArray;
class FStream;

namespace VSTXmlNodes {

// Reads one stream into a node tree.
class Parser : public FXmlParser
{
public:
    explicit Parser(FStream* stream);
    ~Parser() override;
    // The finished tree (the caller's reference); null when none.
    Node* takeRoot();

protected:
    bool startElement(const char* name, CmArray* attributes, bool isEmpty, void* userData) override;
    bool endElement(const char* name, void* userData) override;

private:
    static constexpr int32_t kMaxNodeDepth = 256;
    Node* root = nullptr;
    Node* current = nullptr;
    int32_t depth = 0;
};

} // namespace VSTXmlNodes
