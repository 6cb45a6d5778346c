#pragma once
#include <cstdint>

class UBitmap;

// The skin's bitmap of the name for a browser node: one object per name for
// the whole process, following skin changes. Null while the skin lacks it,
// so the tree falls back to its own icons. Not counted. Main thread.
UBitmap* browserSkinIcon(const char* name);
// Whether the current skin holds the bitmap.
bool browserSkinHasIcon(const char* name);

// The program category icons ("category." + the category's short name), one
// per category number from 0 while the table has a short name; made on first
// use. Null for a number outside them or a bitmap the skin lacks.
UBitmap* archiveCategoryIcon(int32_t categoryNumber);
int32_t archiveCategoryIconCount();
// Drops the icons; the next use makes them again.
void resetArchiveCategoryIcons();
