#pragma once

// Puts the makers of the editor's custom views into the pages' registry:
// "mpeEditor", "mpeOffsetZoom", "stepEditor", "XFadeEditor" and
// "XFadePreview". Loading this layer installs them too; calling it again
// does no harm.
void installEditorViews();
