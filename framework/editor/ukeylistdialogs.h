#pragma once
#include "framework/base/cmlinkedlist.h"
#include "framework/editor/ucommandsearchdialog.h"
#include "framework/editor/ulistkeydialog.h"
#include "framework/gui/app/umodaldialog.h"
#include "framework/gui/lists/umatrixdef.h"
#include "framework/gui/lists/umatrixview.h"

#include <cstdint>
#include <string>

class CmContainer;
class CmIterator;
class GKeyCommand;
class UColumnList;
class UMatrixKeyView;
class UStringValue;

// The column layout both dialogs share, kept in the settings group
// "ListKeyDialog" under "Columns".
namespace KeyListColumns {
constexpr const char* kGroup = "ListKeyDialog";
constexpr const char* kKey = "Columns";
// A copy of the stored layout, or the default columns; the caller's reference.
UColumnList* newColumns();
// Stores a copy of the layout.
void store(const UColumnList* columns);
} // namespace KeyListColumns
