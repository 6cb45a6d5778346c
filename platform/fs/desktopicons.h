#pragma once

// The desktop's icons for files: the shared MIME database tells a file
// name's type (the glob patterns of shared-mime-info), the type names its
// icons, and the freedesktop icon theme has the pictures. Only PNG pictures
// are used. The files read are the data folders' own (bounded, regular
// files only). Any thread; each object guards what it has read.
#include "platform/fs/icontheme.h"
#include "platform/fs/mimedatabase.h"
