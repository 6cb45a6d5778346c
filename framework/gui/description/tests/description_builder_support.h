#pragma once
#include "description_test_support.h"

#include "framework/core/fcontroller.h"
#include "framework/gui/draw/udibitmap.h"
#include "framework/gui/values/uvalue.h"
#include "framework/gui/views/uview.h"

#include <functional>
#include <map>
#include <string>

// A controller whose answers the test sets: values and sub-controllers by
// name, a maker of custom views, and a say in every view made.
class BuilderController : public IController
{
public:
    ~BuilderController() override
    {
        for (auto& [name, value] : values)
            value->release();
    }
    CmObject* findValue(const char* name) override
    {
        asked.push_back(name ? name : "");
        auto it = values.find(name ? name : "");
        return it == values.end() ? nullptr : it->second;
    }
    bool checkCondition(const char* condition) override { return conditions.count(condition ? condition : "") > 0; }
    IController* getController(const char* name) override
    {
        auto it = subs.find(name ? name : "");
        return it == subs.end() ? nullptr : it->second;
    }
    UView* createControl(FViewNode* node, CmObject*) override { return makeControl ? makeControl(node) : nullptr; }
    UView* viewCreated(UView* view, FViewNode* node) override { return onView ? onView(view, node) : view; }
    void templateBuilt(UView*, FViewNode*) override { ++templatesBuilt; }

    // Takes the value's reference.
    void addValue(const char* name, UValue* value) { values[name] = value; }

    std::map<std::string, UValue*> values;
    std::map<std::string, IController*> subs;
    std::map<std::string, int> conditions;
    std::vector<std::string> asked;
    std::function<UView*(FViewNode*)> makeControl;
    std::function<UView*(UView*, FViewNode*)> onView;
    int templatesBuilt = 0;
};

// Settings of a customisable view as far as the builder looks at them.
class BuilderCustomSettings : public CmObject
{
public:
    bool isKindOf(const char* name) const override
    {
        return std::string(name ? name : "") == "UCustomViewSettings" || CmObject::isKindOf(name);
    }
};

// A sub-controller that stands for an object.
class BuilderObjectController : public IController
{
public:
    explicit BuilderObjectController(CmObject* object)
        : object(object)
    {
    }
    CmObject* findValue(const char*) override { return nullptr; }
    CmObject* getObject() override { return object; }
    CmObject* object;
};

// A compiled script stand-in: any object the description keeps.
inline CmObject* builderCompileScript(UIDescription*, FScriptNode*)
{
    return new CmObject;
}

// Per view: its class, name and frame, the subviews indented below it.
inline void builderDump(const UView* view, std::string& out, int depth = 0)
{
    const URect& f = view->getFrame();
    out.append(size_t(depth) * 2, ' ');
    out += std::string(view->getClassName()) + " '" + (view->getName() ? view->getName() : "") + "' " +
           std::to_string(f.left) + "," + std::to_string(f.top) + "," + std::to_string(f.right) + "," +
           std::to_string(f.bottom) + "\n";
    if (const auto* list = view->getSubviews())
        for (const UView* v : *list)
            builderDump(v, out, depth + 1);
}

inline std::string builderDump(const UView* view)
{
    std::string out;
    if (view)
        builderDump(view, out);
    return out;
}

// The global builder with a description of the text in force.
inline UIWizard* builderLoad(const std::string& text)
{
    UIWizard* wizard = UIWizard::getInstance();
    UIDescription* d = wizard->parseText(text.data(), int32_t(text.size()), true);
    EXPECT_NE(d, nullptr) << wizard->getErrorText();
    if (!d)
        return wizard;
    d->resolveTemplates();
    wizard->setDescription(d);
    d->release();
    return wizard;
}

// Gives the named bitmap resource pixels of that size.
inline void builderGivePixels(UIWizard* wizard, const char* name, int32_t width, int32_t height)
{
    if (FBitmapNode* node = wizard->getDescription()->findBitmapNode(name))
        node->setBitmap(new UDIBitmap(UPoint(width, height)));
}
