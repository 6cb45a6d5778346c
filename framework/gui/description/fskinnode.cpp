/*
 * Finds or creates the fixed sections below the root of a description tree. The getters share one
 * lookup that tries the cache pointer, then the children by type, and at last adds a new child.
 * The children list owns the sections and the cache pointers are shortcuts into it, so the replace
 * methods have to change both.
 */
#include "framework/gui/description/fskinnode.h"

#include "framework/core/iprogresshook.h"
#include "framework/files/ffilesystem.h"
#include "framework/files/fpath.h"
#include "framework/files/fstream.h"
#include "framework/gui/app/ucursor.h"
#include "framework/gui/description/fviewnode.h"
#include "framework/gui/description/uidescription.h"
#include "framework/gui/description/uiwizard.h"
#include "framework/gui/draw/ubitmapfont.h"
#include "framework/gui/draw/udelegatedbitmap.h"
#include "framework/gui/draw/udibitmap.h"
#include "framework/gui/draw/ufilmstrip.h"
#include "framework/gui/draw/ufont.h"
#include "framework/gui/draw/uskinbitmap.h"
#include "framework/gui/draw/utranslator.h"
#include "framework/gui/views/uanimation.h"
#include "framework/gui/views/ufilmstripanimation.h"
#include "framework/gui/views/uscheme.h"
#include "framework/gui/views/uwindowshape.h"
#include "framework/xml/fattributes.h"
#include "framework/xml/fxmlarchive.h"

#include <cstring>
#include <vector>

FTagNode* FSkinNode::section(FTagNode*& cache, int32_t type)
{
    if (cache)
        return cache;
    // A section that was added as an ordinary child is adopted here, which avoids a second one of
    // the same type.
    for (FTagNode* child : children)
        if (child->getType() == type)
            return cache = child;
    cache = createTagNode(type);
    addChild(cache);
    return cache;
}

FTagNode* FSkinNode::getHeader()
{
    return section(header, FHeaderNode::kType);
}

FTagNode* FSkinNode::getResources()
{
    return section(resources, FResourcesNode::kType);
}

FTagNode* FSkinNode::getScheme()
{
    return section(scheme, FSchemeNode::kType);
}

FTagNode* FSkinNode::getTemplates()
{
    return section(templates, FTemplatesNode::kType);
}

FTagNode* FSkinNode::getScripts()
{
    return section(scripts, FScriptsNode::kType);
}

FTagNode* FSkinNode::getDefinitions()
{
    return section(definitions, FDefinitionsNode::kType);
}

// Takes ownership of the node. Null just drops the header, and the next getHeader looks for one or
// creates it.
void FSkinNode::replaceHeader(FTagNode* node)
{
    if (header) {
        // removeChild does not delete, and deleting alone would leave a dangling pointer among the
        // children.
        removeChild(header);
        delete header;
    }
    header = node;
    if (node)
        addChild(node);
}

void FSkinNode::replaceScheme(FTagNode* node)
{
    if (scheme) {
        removeChild(scheme);
        delete scheme;
    }
    scheme = node;
    if (node)
        addChild(node);
}
