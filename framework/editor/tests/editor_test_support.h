#pragma once
#include "framework/commands/gaction.h"
#include "framework/commands/gcommandservices.h"
#include "framework/editor/gmodel.h"
#include "framework/editor/gtree.h"
#include "framework/editor/gtreeinformer.h"
#include "framework/editor/gtreeselection.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

// A model object of the tests: a name, children and whether it is a folder.
class EditorTestModel : public GModel
{
public:
    explicit EditorTestModel(const char* name, bool folder = false)
        : GModel(name)
        , folder(folder)
    {
    }
    bool folder;
    std::vector<EditorTestModel*> children;
};

// An informer over EditorTestModel objects that counts what it is asked and
// logs the edits it is asked to make.
class EditorTestInformer : public GTreeInformer
{
public:
    EditorTestInformer(GTree* tree, uint32_t flags = 0)
        : GTreeInformer(tree, flags)
    {
    }
    bool isFolder(CmObject* object, GTreeEntry*) override
    {
        auto* m = dynamic_cast<EditorTestModel*>(object);
        return m && m->folder;
    }
    bool getChildObjects(CmObject* object, CmContainer& list, int32_t& resultFlags) override
    {
        ++childQueries;
        auto* m = dynamic_cast<EditorTestModel*>(object);
        // A model read back from an archive is a copy: found by its name.
        if (auto* model = cmCast<GModel>(object); !m && model && byName.count(model->getName().text()))
            m = byName[model->getName().text()];
        if (!m)
            return false;
        for (EditorTestModel* c : m->children)
            list.add(c);
        resultFlags = result;
        return true;
    }
    bool removeObjects(CmContainer& objects, CmObject*) override
    {
        CmIterator* it = objects.newIterator();
        while (!it->isDone())
            if (auto* m = cmCast<GModel>(it->next()))
                log.push_back("remove " + std::string(m->getName().text()));
        delete it;
        return allowRemove;
    }
    int32_t childQueries = 0;
    int32_t result = 0;
    bool allowRemove = true;
    std::vector<std::string> log;
    std::map<std::string, EditorTestModel*> byName;
};

// A viewer that records what it is told and offers its selection.
class EditorTestViewer : public CmObject, public ITreeViewer
{
public:
    explicit EditorTestViewer(GTreeInformer* informer = nullptr)
        : informer(informer)
        , selection(new GTreeSelection(this))
    {
    }
    ~EditorTestViewer() override { selection->decRef(); }
    void update(CmObject* sender, int32_t message) override { told.push_back({ sender, message }); }
    GSelection* getSelection() override { return selection; }
    GTreeInformer* getTreeInformer() const override { return informer; }

    GTreeInformer* informer;
    GTreeSelection* selection;
    std::vector<std::pair<CmObject*, int32_t>> told;
};

// Names of the direct children, in order.
inline std::string editorChildNames(GTree& tree, GTreeEntry* parent)
{
    std::string out;
    for (GTreeEntry* c = parent->firstChild(); c; c = c->nextSibling()) {
        FString name;
        tree.getEntryName(c, name);
        out += std::string(out.empty() ? "" : " ") + name.text();
    }
    return out;
}

// Command services with a clock the test moves.
class EditorTestServices : public GCommandServices
{
public:
    EditorTestServices() { GCommandServices::set(this); }
    ~EditorTestServices() override { GCommandServices::set(nullptr); }
    uint32_t getMilliseconds() override { return now; }
    void showAlert(const char*) override {}
    uint32_t now = 100000;
};
