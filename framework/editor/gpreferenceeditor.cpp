#include "framework/editor/gpreferencemanager.h"

void GPreferenceManager::openEditor(const char* page)
{
    findPagePosition(page);
}
