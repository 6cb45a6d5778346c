#include "framework/editor/ucommandsearchdialog.h"

#include "framework/base/cmregularexpression.h"
#include "framework/commands/gcommandmanager.h"
#include "framework/core/ftypesstring.h"
#include "framework/core/utranslator.h"
#include "framework/editor/pkeywindowdef.h"
#include "framework/editor/ukeylistdialogs.h"
#include "framework/editor/ukeylistdialogsshared.h"
#include "framework/gui/lists/ucolumnlist.h"
#include "framework/gui/lists/umatrixview.h"
#include "framework/gui/lists/utextedit.h"
#include "framework/gui/values/ustringvalue.h"
#include "framework/gui/views/uscheme.h"

#include <algorithm>
#include <string>

namespace {

// The largest size the dialog takes, either way.
constexpr int32_t kMostWidth = 5000;

} // namespace

UCommandSearchDialog::UCommandSearchDialog()
    : UModalDialog(FTypes::Rect(0, 0, 300, 400), 0x430F3, translateLiteral("Search Key Command"))
{
    results.ownership = CmContainer::kTakesOver;
    UScheme* scheme = getScheme();
    int32_t m = keylistdialogs::keyListMetric(scheme, 0, 8);
    int32_t bh = keylistdialogs::keyListMetric(scheme, 1, 26);
    searchText = new UStringValue;
    auto* field = new UTextEdit(FTypes::Rect(m, m, m + 200, m + 20), 1, searchText,
                                translateLiteral("Search Key Command"), 100);
    addView(field);
    int32_t top = m + 20 + m;
    FTypes::Rect area(m, top, getWidth() - m, getHeight() - bh - 2 * m);
    UColumnList* columns = KeyListColumns::newColumns();
    table = new UMatrixView(area, keylistdialogs::kKeyTableStyle, new PKeyWindowDef(&results), columns);
    keylistdialogs::keyListSetUpTable(table, scheme, 0);
    addView(table);
    // As wide as its columns, so that they show whole (its scroll bar as the
    // dialog's scheme draws it); the dialog then fits the table.
    const int32_t whole = columns->getTotalWidth() + table->getFrame().getWidth() - table->getVisibleWidth();
    if (whole > area.getWidth()) {
        area.right = FTypes::coordinateSum(area.left, std::min(whole, kMostWidth - 2 * m));
        table->setFrame(area, false);
    }
    // The dialog grows around its views; none of them follows it meanwhile.
    setNoChildLayout(true);
    sizeToFit(m, bh + 2 * m);
    setNoChildLayout(false);
    addButtons(1, -2);
    addHelpButton("Search Key Commands");
    setSizeLimits(FTypes::Rect(300, 100, kMostWidth, kMostWidth));
    searchText->setTarget(this, 2);
    setFocusView(field);
}

UCommandSearchDialog::~UCommandSearchDialog()
{
    if (searchText) {
        searchText->setTarget(nullptr, 0);
        searchText->release();
    }
    results.removeAll();
}

GKeyCommand* UCommandSearchDialog::getResult(int32_t row) const
{
    return row >= 0 ? cmCast<GKeyCommand>(results.at(row)) : nullptr;
}

void UCommandSearchDialog::update(CmObject* sender, int32_t message)
{
    if (sender && sender == searchText) {
        search();
        return;
    }
    if (sender && sender->isKindOf("UValue")) {
        if (static_cast<UValue*>(sender)->getTag() == 1)
            requestClose();
        return;
    }
    UModalDialog::update(sender, message);
}

void UCommandSearchDialog::search()
{
    results.removeAll();
    FTypes::String text;
    searchText->toString(text);
    if (text.text() && *text.text() && gCommandManager) {
        std::string pattern(text.text());
        if (pattern.front() != '*')
            pattern.insert(pattern.begin(), '*');
        if (pattern.size() < 2 || pattern.back() != '*')
            pattern += '*';
        const bool caseSensitive = FTypes::getCaseSensitiveCompare();
        FTypes::setCaseSensitiveCompare(false);
        CmRegularExpression expression(pattern.c_str(), false);
        for (int32_t c = 0; c < gCommandManager->countCategories(); c++) {
            GCommandCategory* category = gCommandManager->getCategoryAt(c);
            std::string categoryTitle = translateLiteral(category->getName());
            bool categoryMatches = expression.match(categoryTitle.c_str());
            for (int32_t i = 0; i < category->getCount(); i++) {
                GCommand* command = category->at(i);
                if (!categoryMatches && !expression.match(command->getTitle()))
                    continue;
                CmLinkedList bindings;
                gCommandManager->getKeyCommands(category->getName(), command->getName(), bindings);
                UKeyCode key;
                if (bindings.getCount() > 0)
                    key = static_cast<GKeyCommand*>(bindings.at(0))->getKey();
                bindings.removeAll();
                results.append(new GKeyCommand(categoryTitle.c_str(), command->getTitle(), key));
            }
        }
        FTypes::setCaseSensitiveCompare(caseSensitive);
    }
    table->setRowCount(results.getCount());
    table->invalidate();
}

bool UCommandSearchDialog::getSelection(std::string& category, std::string& title) const
{
    GKeyCommand* k = getResult(table->getFirstSelected());
    if (!k)
        return false;
    category = k->getCategory();
    title = k->getCommandName();
    return true;
}
