/*
 * Fills and shows the card of the hovered player, and sends time-limited requests to view another
 * player's equipment. SetPlayer is the way in: a changed id leads to Refresh, which reads the
 * character record from the server object manager and writes it into the controls bound by
 * OnInitDialog. The logout event clears the id and hides the card. RequestViewPlayer works without
 * the dialog and keeps its last send time in LastViewRequestTime.
 */
#include "DlgPlayerHint.h"

#include <cstring>

#include "CharData.h"
#include "CharSelRecords.h"
#include "Datalayer.h"
#include "DialogFactory.h"
#include "DlgClosePlayers.h"
#include "DlgSystemPrompt.h"
#include "GuiTextFormats.h"
#include "HUDLabel.h"
#include "HUDPicture.h"
#include "HUDRes.h"
#include "HUDStringTable.h"
#include "HUDSystem.h"
#include "InlMsg.h"
#include "KyvFormat.h"
#include "KyvText.h"
#include "ServerObjectMgr.h"
#include "ShellMessages.h"
#include "SpecPointers.h"

namespace {

constexpr uint32_t kHintFlagOutlaw = 0x2;
constexpr uint32_t kHintSinLimit = 500;
constexpr int32_t kHintColourOutlaw = 1252;
constexpr int32_t kHintColourPlain = 1250;
constexpr int32_t kHintColourSinner = 1251;
constexpr int32_t kHintPvpPicture = 2100;
constexpr float kHintViewInterval = 3.0f;
constexpr int32_t kPlayerHintWhite = int32_t(0xFFFFFFFF);

// With a null window or no HUD resources the window keeps its colour, so Refresh can call this and
// HintSetPicture without checks.
void HintSetColour(CHUDWindow* window, int32_t style)
{
    if (window && GetHUDRes())
        window->SetColorStyle(GetHUDRes()->GetColorStyle(style));
}

void HintSetPicture(CHUDWindow* window, int32_t style)
{
    if (window && GetHUDRes())
        window->SetBGStyle(GetHUDRes()->GetBGStyle(style));
}

} // namespace

// Hands out a reference to one static value, so a caller can change the mark that
// RequestViewPlayer measures from.
float& LastViewRequestTime()
{
    static float last = 0.0f;
    return last;
}

void RequestViewPlayer(const char* name)
{
    const float now = GetHUDSystem()->GetTime();
    // The comparison is strict and the mark moves only when a request goes out: after one at 10.0,
    // a call at 13.0 is refused and one at 13.5 passes. Refused calls do not lengthen the wait. As
    // the mark starts at 0, calls in the first three seconds of HUD time are refused too.
    if (now - LastViewRequestTime() > kHintViewInterval) {
        CShellRequest(INLMSG_OBSERVER_REQUEST).Text(name ? name : "").ToServer(0);
        LastViewRequestTime() = now;
        return;
    }
    if (g_pDlgSystemPrompt) {
        std::string text;
        WideToMultiByte(GetHUDString("IDS_DLGPLAYERVIEW_TIMEDELAY").c_str(), text, true);
        g_pDlgSystemPrompt->AddText(text.c_str(), kPlayerHintWhite);
    }
}

DlgPlayerHint::DlgPlayerHint() : CHUDDialog(nullptr, -1, HUD_RECT())
{
    ClaimWindowGlobal(g_pDlgPlayerHint, this);
    Datalayer::GetInstance()->Register(INLMSG_S2C_PLAYER_LOGOUT,
                                       NewDatalayerCallback(this, &DlgPlayerHint::OnPlayerLogout));
}

DlgPlayerHint::~DlgPlayerHint()
{
    if (g_pDlgPlayerHint == this)
        g_pDlgPlayerHint = nullptr;
    if (Datalayer* events = Datalayer::FindInstance())
        events->Unregister(INLMSG_S2C_PLAYER_LOGOUT, this);
}

int DlgPlayerHint::OnInitDialog()
{
    m_pPicProfessionBG = dynamic_cast<CHUDPicture*>(GetChildByName("DlgPlayerHint_PicProfessionBG"));
    m_pPicProfession = dynamic_cast<CHUDPicture*>(GetChildByName("DlgPlayerHint_PicProfession"));
    m_pLblLevel = dynamic_cast<CHUDLabel*>(GetChildByName("DlgPlayerHint_LblLevel"));
    m_pFrm = GetChildByName("DlgPlayerHint_Frm");
    m_pPicPVP = dynamic_cast<CHUDPicture*>(GetChildByName("DlgPlayerHint_PicPVP"));
    m_pLblName = dynamic_cast<CHUDLabel*>(GetChildByName("DlgPlayerHint_LblName"));
    m_pLblAttack = dynamic_cast<CHUDLabel*>(GetChildByName("DlgPlayerHint_LblAttack"));
    const struct {
        CHUDWindow* window;
        const char* member;
        int line;
    } binds[] = {{m_pPicProfessionBG, "m_ui.m_pPicProfessionBG", __LINE__},
                 {m_pPicProfession, "m_ui.m_pPicProfession", __LINE__},
                 {m_pLblLevel, "m_ui.m_pLblLevel", __LINE__},
                 {m_pFrm, "m_ui.m_pFrm", __LINE__},
                 {m_pPicPVP, "m_ui.m_pPicPVP", __LINE__},
                 {m_pLblName, "m_ui.m_pLblName", __LINE__},
                 {m_pLblAttack, "m_ui.m_pLblAttack", __LINE__}};
    // Stops at the first control that was not found or has another type, since dynamic_cast gives
    // null for both.
    for (const auto& bind : binds)
        if (!bind.window) {
            LogLoadControlFailed(bind.member, "DlgPlayerHint", bind.line);
            return 0;
        }
    return 1;
}

void DlgPlayerHint::SetPlayer(uint64_t id)
{
    if (id == m_nPlayerId)
        return;
    // Stored before Refresh, which looks the record up by m_nPlayerId.
    m_nPlayerId = id;
    if (id == 0) {
        Show(false);
        return;
    }
    Refresh();
    Show(true);
}

void DlgPlayerHint::Refresh()
{
    const CHAR_DATA* record = g_pServerObjectMgr ? g_pServerObjectMgr->GetCharData(m_nPlayerId) : nullptr;
    if (!record || !m_pLblName)
        return;
    ++m_nRefreshes;
    std::u16string name;
    // The name may fill its array with no terminator, so strnlen bounds the copy before the
    // conversion, which takes a C string.
    MultiByteToWide(std::string(record->szName, strnlen(record->szName, sizeof(record->szName))).c_str(),
                    name, true);
    m_pLblName->SetCaption(name);
    // The outlaw flag wins over the sin value. Without the flag, a sin of 499 gives the plain
    // colour and 500 the sinner's.
    if (record->dwFlags & kHintFlagOutlaw)
        HintSetColour(m_pLblName, kHintColourOutlaw);
    else
        HintSetColour(m_pLblName, record->nSin < kHintSinLimit ? kHintColourPlain : kHintColourSinner);
    m_pLblLevel->SetCaption(FormatHUDString("IDS_DLG_PLAYERHINT_LEVEL", int32_t(record->nLevel)));
    if (const int32_t picture = GetProfessionMiniPictureId(int32_t(record->nRace)))
        HintSetPicture(m_pPicProfession, picture);
    if (record->nPvpStatus == 1) {
        HintSetPicture(m_pPicPVP, kHintPvpPicture);
        m_pPicPVP->Show(true);
    } else {
        m_pPicPVP->Show(false);
    }
    m_pLblAttack->SetCaption(FormatHUDString("IDS_DLGPLAYERHINT_ATTACK", int32_t(record->nAttack)));
}

uint32_t DlgPlayerHint::OnPlayerLogout(uint32_t, IMessageReader*)
{
    // With the id back at 0, hovering the same player later counts as a change and fills the card
    // again.
    m_nPlayerId = 0;
    Show(false);
    return 1;
}
