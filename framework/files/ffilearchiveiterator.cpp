#include "framework/files/ffilearchiveiterator.h"

#include "framework/base/cmstring.h"
#include "framework/base/cmtime.h"
#include "framework/core/iprogresshook.h"
#include "framework/files/fconsole.h"
#include "framework/files/ffilearchive.h"
#include "framework/files/ffileiterator.h"
#include "framework/files/ffilestream.h"
#include "framework/files/fnativefilesystem.h"
#include "framework/files/fnpath.h"

#include <sys/stat.h>

#include <cstring>
#include <vector>

FFileArchiveIterator::FFileArchiveIterator() = default;

FFileArchiveIterator::FFileArchiveIterator(FFileArchive* owner, FPath* folderPath)
    : FFileIterator(folderPath)
    , archive(owner)
{
    if (FFileArchiveNode* folderNode = archive ? archive->findNode(folderPath) : nullptr)
        iterator = new CmILinkedListIterator(folderNode->getChildren());
}

FFileArchiveIterator::~FFileArchiveIterator()
{
    delete iterator;
}

void FFileArchiveIterator::reset()
{
    if (iterator)
        iterator->first();
}

FPath* FFileArchiveIterator::current()
{
    auto* node = iterator ? static_cast<FFileArchiveNode*>(iterator->current()) : nullptr;
    if (!node)
        return nullptr;
    archive->getNodePath(node, path);
    return &path;
}

FPath* FFileArchiveIterator::next()
{
    FPath* answer = current();
    if (answer)
        iterator->next();
    return answer;
}
