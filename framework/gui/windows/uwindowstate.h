#pragma once
#include "framework/base/cmobject.h"
#include "framework/base/fstring.h"
#include "framework/base/urect.h"

#include <cstdint>
#include <vector>

class FArchive;
class FAttributes;
class UWindow;
class UWindowFactory;

// The saved state of one window: the id of the factory that makes it and
// what the window wrote about itself. A state read from the old binary form
// keeps its raw bytes and restores nothing.
class UWindowState : public CmObject
{
    CM_DECLARE_CLASS(UWindowState, CmObject)
public:
    explicit UWindowState(const char* factoryId = nullptr);
    // The same id and a copy of the attributes; no raw bytes.
    UWindowState(const UWindowState& other);
    ~UWindowState() override;

    const char* getFactoryId() const { return factoryId.text(); }
    FAttributes* getStateAttributes() const { return stateAttributes; }
    const std::vector<uint8_t>& getStateData() const { return stateData; }
    int16_t getStateDataVersion() const { return stateDataVersion; }
    void setStateDataVersion(int16_t version) { stateDataVersion = version; }

    // Empties the attributes (made when missing) and has the factory store the window.
    bool captureWindow(UWindowFactory* factory, UWindow* window, CmObject* context);
    // Through the factory of the id; null without factory or attributes.
    UWindow* restoreWindow(CmObject* context);
    // The stored frame; false without attributes, for a minimized window or without "Position".
    bool getWindowRect(FTypes::Rect& rect, FString& name) const;

    bool storeAttributes(FAttributes& list) const override;
    bool loadAttributes(FAttributes& list) override;
    // The old binary form: id, byte count, raw bytes.
    bool load(FArchive& archive) override;

    // The largest raw state the old binary form may carry.
    static constexpr int32_t kMaxStateData = 0x100000;

private:
    FString factoryId;
    std::vector<uint8_t> stateData;
    int16_t stateDataVersion = 0;
    FAttributes* stateAttributes = nullptr;
};
