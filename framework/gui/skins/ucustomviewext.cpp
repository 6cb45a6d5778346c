#include "framework/gui/skins/ucustomviewext.h"

#include <algorithm>
#include <cstring>

