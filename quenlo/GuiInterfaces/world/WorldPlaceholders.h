// What the framework windows call of other windows: the shortcut bar's
// function buttons and PK-mode switch go to the function panel, the help
// buttons to the guide book. Each also keeps what it was last asked, which
// the windows' tests read back.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "DlgGuideSystem.h"
#include "HUDDialog.h"
#include "HUDPanel.h"
#include "PanelShortcutFunc.h"

// The guide book shows a help topic; the last topic asked for is kept here
// too for the windows' tests.
inline int32_t& LastGuideHelpTopic()
{
    static int32_t topic = -1;
    return topic;
}
inline void ShowGuideHelp(int32_t topic)
{
    LastGuideHelpTopic() = topic;
    ShowGuideBookHelp(topic);
}

// The shortcut bar's function buttons: the checked state by kind, kept
// here too for the windows' tests, and set on the function panel.
inline bool& ShortcutFuncChecked(int32_t kind)
{
    static bool checked[16] = {};
    return checked[kind >= 0 && kind < 16 ? kind : 0];
}
inline void SetShortcutFuncChecked(int32_t kind, bool checked)
{
    ShortcutFuncChecked(kind) = checked;
    if (g_pPanelShortcutFunc)
        g_pPanelShortcutFunc->SetFuncChecked(kind, checked);
}

// The shortcut bar switches the PK mode; the last mode asked for is kept
// here too for the windows' tests.
inline int32_t& LastPkModeSwitch()
{
    static int32_t mode = -1;
    return mode;
}
inline void SwitchPkMode(int32_t mode)
{
    LastPkModeSwitch() = mode;
    if (g_pPanelShortcutFunc && mode >= 0)
        g_pPanelShortcutFunc->CyclePkMode(true, uint32_t(mode));
}
