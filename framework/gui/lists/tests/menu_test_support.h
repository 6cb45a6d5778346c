#pragma once
#include "framework/gui/lists/umenu.h"
#include "framework/gui/lists/uplatformmenu.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// A platform menu that writes what the model asks of it into a log and
// answers pop-ups with a set item.
class RecordingPlatformMenu : public UPlatformMenu
{
public:
    RecordingPlatformMenu(UMenu* menu, std::vector<std::string>& log, UMenuItem*& answer, std::string& pick)
        : menu(menu)
        , log(log)
        , answer(answer)
        , pick(pick)
    {
        log.push_back(menu ? "create" : "create bar");
    }
    ~RecordingPlatformMenu() override { log.push_back(menu ? "delete" : "delete bar"); }
    bool insertItem(UMenuItem* item, int32_t position, UMenu*) override
    {
        log.push_back(std::string("insert ") + item->getTitle() + " at " + std::to_string(position));
        return true;
    }
    bool removeItem(UMenuItem* item, int32_t position) override
    {
        log.push_back(std::string("remove ") + item->getTitle() + " at " + std::to_string(position));
        return true;
    }
    UMenuItem* popup(UMenu* shown, const FTypes::Point& where) override
    {
        log.push_back("popup at " + std::to_string(where.x) + "," + std::to_string(where.y));
        return pick.empty() ? answer : shown->findItemByTitle(pick.c_str());
    }
    bool updateItem(UMenuItem* item, int32_t aspect) override
    {
        log.push_back(std::string("update ") + item->getTitle() + " " + std::to_string(aspect));
        return true;
    }
    bool setModal(bool state) override
    {
        log.push_back(state ? "modal" : "modeless");
        return true;
    }
    void redraw(UWindow*) override { log.push_back("redraw"); }
    int32_t getMenuId() const override { return menu ? 10 : 0; }

private:
    UMenu* menu;
    std::vector<std::string>& log;
    UMenuItem*& answer;
    std::string& pick;
};

class RecordingMenuFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        UPlatformMenu::setFactory([this](UMenu* menu) { return new RecordingPlatformMenu(menu, log, answer, pick); });
    }
    void TearDown() override { UPlatformMenu::setFactory(nullptr); }

    std::vector<std::string> log;
    UMenuItem* answer = nullptr;
    // When set, pop-ups answer the item of that title.
    std::string pick;
};
