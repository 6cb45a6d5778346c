#pragma once
#include "framework/xml/fxmlparser.h"

class FFileSystem;
class FMemoryStream;
class FStream;
class FTagNode;
class UIDescription;

// Reads the XML text of a skin description into a new UIDescription: each
// element the tag table knows becomes a node, placed by the section it
// stands in; unknown tags are skipped with their content, a misplaced tag
// ends the reading with "Unexpected Tag!". The context handed to parse is
// the UIWizard whose symbols decide "variant" blocks (null takes them all).
class UIParser : public FXmlParser
{
public:
    // Elements nest at most this deep.
    static constexpr int32_t kMaxNesting = 200;

    // Over a copy of the text; the description gets no file system.
    UIParser(const char* text, int32_t length);
    // Over an open stream (a reference is taken); the description reads its
    // files through the file system when one is given.
    UIParser(FStream* stream, FFileSystem* system);
    ~UIParser() override;

    // Hands the description over (null after the first call); with finish,
    // its templates are resolved first.
    UIDescription* takeDescription(bool finish);
    // A node of the tag with the attributes read; no validity test, no placement.
    static FTagNode* createNode(const char* tag, CmArray* attributes);

protected:
    bool startElement(const char* name, CmArray* attributes, bool isEmpty, void* userData) override;
    bool endElement(const char* name, void* userData) override;
    void characters(const char* data, int32_t length, void* userData) override;
    void comment(const char* text, void* userData, int32_t isLast) override;

private:
    enum Section { kNone, kHeader, kResources, kScheme, kTemplates, kScripts, kDefinitions };

    bool readElement(const char* name, CmArray* attributes, bool isEmpty, void* userData);
    bool skipContent(bool isEmpty, void* userData);
    bool readContent(bool isEmpty, void* userData);
    bool fail();
    bool place(FTagNode* node, int32_t type, bool isEmpty, void* userData);

    UIDescription* description;
    Section section = kNone;
    FTagNode* insertion = nullptr;
    bool skipping = false;
    FTagNode* pendingComment = nullptr;
    int32_t nesting = 0;
};
