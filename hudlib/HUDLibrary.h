// Tearing the toolkit's singletons down in order, as the module does when it
// is unloaded (and tests between cases): the window manager (its screens
// and windows), the script host, the style manager (font report,
// fonts), the draw batcher, the HUD system, the font faces, and last the
// texture registry (its memory log lists what was never released); the
// string tables are emptied. The next use of any of them builds it anew.
#pragma once

void ShutdownHUDLibrary();
