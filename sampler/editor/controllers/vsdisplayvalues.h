#pragma once
// The editor's display values: pan, decibels and keys.
#include "sampler/editor/controllers/vsdbvalue.h"
#include "sampler/editor/controllers/vskeyvalue.h"
#include "sampler/editor/controllers/vspanvalue.h"
