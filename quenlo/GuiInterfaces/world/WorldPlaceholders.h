// PLACEHOLDERS, under their real names, for what the framework windows call
// of windows that other work builds: the shortcut bar's function buttons
// and PK-mode switch (forwarded to the function panel), the bag item tips
// and the team-size tooltip ("Item windows", "Tooltips"). Each keeps what
// a test reads back. The help buttons' road to the guide book goes to the
// book itself and keeps the topic for the windows' tests.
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

// The bag slot holding the item rebuilds its tooltip; the uids asked for.
inline std::vector<std::string>& BagTipsRefreshed()
{
    static std::vector<std::string> uids;
    return uids;
}
inline void RefreshBagItemTips(const std::string& uid)
{
    BagTipsRefreshed().push_back(uid);
}

// The team-size tooltip of a team of n; none yet.
inline std::u16string MakeTeamSizeTips(int32_t members)
{
    (void)members;
    return std::u16string();
}

// The spell casts' talisman check: whether an equipped talisman (equipment
// slot type 11, "Item windows") names the spell, and whether the spell
// window ("Skill windows") shows its talisman page (flag set, page state 2
// or 4). Neither window exists yet: no talisman is equipped, the page is
// not shown; tests set both.
inline bool& EquippedTalismanNamesSpellFlag()
{
    static bool names = false;
    return names;
}
inline bool EquippedTalismanNamesSpell(uint32_t spellId)
{
    (void)spellId;
    return EquippedTalismanNamesSpellFlag();
}
inline bool& SpellWindowShowsTalismanPage()
{
    static bool shown = false;
    return shown;
}

