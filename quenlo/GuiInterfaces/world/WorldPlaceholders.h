// PLACEHOLDERS, under their real names, for what the framework windows call
// of windows that other work builds: the logout countdown of the login
// windows, the shortcut bar's function buttons and PK-mode switch
// (forwarded to the function panel). Each keeps what a test reads back.
// The help buttons' road to the guide book goes to the book itself and
// keeps the topic for the windows' tests.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "DlgGuideSystem.h"
#include "HUDDialog.h"
#include "HUDPanel.h"
#include "PanelShortcutFunc.h"

// The quit-to-desktop countdown dialog ("DlgQuit.xml"): its texts, its
// countdown and its opening; the countdown itself is the login windows'.
class DlgLogoutConfirm : public CHUDDialog {
public:
    DlgLogoutConfirm() : CHUDDialog(nullptr, -1, HUD_RECT()) {}
    void SetTexts(const std::u16string& caption, const std::u16string& format1, const std::u16string& format2)
    {
        SetCaption(caption);
        m_strFormat1 = format1;
        m_strFormat2 = format2;
    }
    void SetCountdown(uint32_t seconds) { m_nSeconds = seconds; }
    uint32_t GetCountdown() const { return m_nSeconds; }
    std::u16string m_strFormat1, m_strFormat2;
    uint32_t m_nSeconds = 0;
};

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
