#pragma once

// Puts the makers of the editor's custom views into the pages' registry:
// "mpeEditor", "mpeOffsetZoom", "stepEditor", "XFadeEditor",
// "XFadePreview", the wave page's "waveloopview", "wavexscaleview" and
// "overview", the list page's "listView", the editor's "keyboard" and
// "trackBall", and the key-zone page's "keyzones" and "macroKeyzones".
// Loading this layer installs them too; calling it again does no harm.
void installEditorViews();
