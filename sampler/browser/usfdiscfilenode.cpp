/*
 * Lists the programs of a file inside a disc or image by opening its path in the parent's importer
 * and making one node per program.
 */
#include "sampler/browser/usfdiscfilenode.h"

#include "sampler/browser/usfnodes.h"
#include "sampler/browser/usfnodesshared.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <deque>

bool UsfDiscFileNode::openInImporter(UsfImport* importer)
{
    std::string where;
    getImportPath(where);
    if (!importer || where.empty()) return false;
    try {
        return importer->UsfOpenFile(where.c_str()) >= 0;
    } catch (...) {
        return false;
    }
}

void UsfDiscFileNode::getSubNodes(CmContainer& out)
{
    UsfImport* importer = getImporter();
    if (!importer || !openInImporter(importer)) return;
    const int32_t count = importer->UsfGetProgramCount();
    // The index goes along with the name, so programs with equal names stay distinct.
    for (int32_t i = 0; i < count; ++i)
        out.add(new UsfProgramNode(this, importer->UsfGetProgramName(i), i, bank));
}
