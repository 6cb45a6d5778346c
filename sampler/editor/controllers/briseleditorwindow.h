#pragma once
#include "sampler/pluginui/vstsamplereditor.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// The editor's window: a key goes to the command manager first, then to the
// window's own key handling as it came in. It does not erase before drawing
// (its style says so); it paints the skin's "editorBack" under its views
// itself, so that what a switch of pages or panels uncovers is painted over
// and a secondary click on the background still reaches the editor.
class BriselEditorWindow : public BriselChildWindow
{
public:
    using BriselChildWindow::BriselChildWindow;

    bool onKeyDown(const UKeyCode& key) override;
    bool drawBackground(const FTypes::Rect& r) override;
};
