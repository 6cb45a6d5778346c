/*
 * Gathers the text editor's headers, so that one include brings in its buffer, value, view and
 * scrolled area along with the keyword list and the edit services; beyond forward declarations it
 * adds only the accessor of the shared file type.
 */
#pragma once
#include "framework/base/cmbuffer.h"
#include "framework/base/cmhashtable.h"
#include "framework/base/fstring.h"
#include "framework/base/urect.h"
#include "framework/gui/controls/ucontrol.h"
#include "framework/gui/draw/ucolor.h"
#include "framework/gui/draw/ufont.h"
#include "framework/gui/lists/ukeywordlist.h"
#include "framework/gui/lists/utexteditorarea.h"
#include "framework/gui/lists/utexteditorbuffer.h"
#include "framework/gui/lists/utexteditorvalue.h"
#include "framework/gui/lists/utexteditorview.h"
#include "framework/gui/lists/utexteditservices.h"
#include "framework/gui/values/uvalue.h"

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

class FFileType;
class UMenu;
class UScrollView;
class UTextEditorArea;
class UTextEditorView;

// The file type of plain texts that the text editors offer in file dialogs.
const FFileType& getTextEditorFileType();
