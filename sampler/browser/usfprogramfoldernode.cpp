/*
 * Lists a group from the model node it was given, and builds its import path and icon from its
 * place among its parents.
 */
#include "sampler/browser/usfprogramfoldernode.h"

#include "sampler/browser/usfnodesshared.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <deque>

void UsfProgramFolderNode::getSubNodes(CmContainer& out)
{
    listModelNode(program, out);
}

// The parent writes its part first: under "A" the group "Pads" gives "A/Pads".
void UsfProgramFolderNode::getImportPath(std::string& out)
{
    out.clear();
    if (auto* p = cmCast<UsfBaseNode>(getParent())) p->getImportPath(out);
    out += "/";
    out += getName();
}

const char* UsfProgramFolderNode::getIconName() const
{
    return usfnodes::usfNodeFolderIcon(usfnodes::usfNodeDepth(this, "UsfProgramFolderNode"));
}
