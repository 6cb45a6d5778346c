#pragma once

// Puts the makers of the editor's custom views into the pages' registry:
// "mpeEditor", "mpeOffsetZoom", "stepEditor", "XFadeEditor",
// "XFadePreview", the wave page's "waveloopview", "wavexscaleview" and
// "overview", and the list page's "listView". Loading this layer installs them too; calling it again
// does no harm.
void installEditorViews();
