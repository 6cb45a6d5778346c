#pragma once
#include "framework/base/fstring.h"
#include "framework/core/fcontroller.h"
#include "framework/core/fdependencies.h"
#include "framework/core/ftypesstring.h"
#include "framework/editor/upresetlistvalue.h"
#include "framework/gui/description/ftagnode.h"
#include "framework/gui/values/uvalue.h"
#include "sampler/pluginui/iplugcontroller.h"

#include <cstdint>
#include <vector>

class FAttributes;
class FViewNode;
class UPresetController;

// Lends one skin node to a component for the time of one call. Made with a
// count of 1 that the caller keeps, so balanced calls never end it.
class FViewNodeWrapper : public IViewNode
{
public:
    explicit FViewNodeWrapper(FViewNode* node);
    FViewNodeWrapper(const FViewNodeWrapper&) = delete;
    FViewNodeWrapper& operator=(const FViewNodeWrapper&) = delete;
    virtual ~FViewNodeWrapper();

    int32_t queryInterface(const FUID& iid, void** obj) override;
    int32_t addRef() override { return ++refCount; }
    int32_t release() override;

    const char* getName() override;
    const char* getTitle() override;
    const char* getTooltip() override;
    const char* getAttribute(const char* name) override;
    int32_t getAttributeInt(const char* name, int32_t defaultValue) override;
    int32_t countProperties() override;
    const char* getPropertyName(int32_t index) override;
    const char* getPropertyValue(int32_t index) override;
    const char* findProperty(const char* name) override;

private:
    const UIAttributes& attributes();

    int32_t refCount = 1;
    FViewNode* node;
    UIAttributes* written = nullptr; // the node's attributes as text, made on first need
};
