#pragma once
#include "framework/gui/lists/uvaluebox.h"

// Adds a list preference that a layer below asks for to the application's
// preference manager: an option menu over the request's value, with its
// callback, tag and defaults place, in the request's folder. The stored
// setting is taken over at once. Takes over the value's reference; false
// without a manager.
bool addListPreference(const UValueBox::PreferenceRequest& request);

// Lets the value box add its mouse-mode preference through addListPreference.
// Done at start-up; tests that replace the registrar call it again.
void installListPreferenceRegistrar();
