// The world screen's dialogs as a table (WorldDialogs.txt, generated into
// WorldDialogTable.cpp): one row per window in creation order, each with the
// loader of its dialog class.
#pragma once

#include <cstddef>
#include <cstdint>

class CHUDDialog;
class CHUDScreen;

struct WorldDialogRow {
    int32_t nPosition;
    const char* szLayout;
    const char* szClass;
    // LoadUi of the row's class.
    CHUDDialog* (*pLoad)(const char* layout, CHUDScreen* screen);
};

constexpr size_t kWorldDialogCount = 135;
// The shortcut bar's row and its layout on screens narrower than 1024.
constexpr int32_t kShortcutBarPosition = 21;
constexpr const char* kNarrowShortcutBarLayout = "DlgShortcutBar_8X6.xml";

extern const WorldDialogRow kWorldDialogRows[kWorldDialogCount];
