#pragma once

// The description text of the preset browser pop-up ("PopupPresetBrowser").
extern const char* const kPresetBrowserTemplateText;
