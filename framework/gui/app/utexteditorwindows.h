/*
 * Gathers the text editor's dialog, panel and window headers, so that one include gives all three;
 * it defines nothing itself.
 */
#pragma once
#include "framework/base/fstring.h"
#include "framework/gui/app/udesktop.h"
#include "framework/gui/app/umodaldialog.h"
#include "framework/gui/app/utexteditordialog.h"
#include "framework/gui/app/utexteditorpanel.h"
#include "framework/gui/app/utexteditorwindow.h"
#include "framework/gui/draw/ufont.h"
#include "framework/gui/views/upanel.h"

#include <cstdint>

class UTextEditorBuffer;
class UTextEditorView;
