#pragma once

class GPreferenceManager;
class GPreferenceValue;

// The "Language" preference of folder "General": a list of the dictionary's
// languages ("American English (built-in)" when it lists none). Choosing
// another writes the choice for the next start and says so; the current
// language stays. Added to the manager, which owns it; null without one.
GPreferenceValue* addLanguagePreference(GPreferenceManager* manager);
