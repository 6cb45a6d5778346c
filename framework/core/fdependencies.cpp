#include "framework/core/fdependencies.h"

FDependencies* gDependencies = nullptr;
