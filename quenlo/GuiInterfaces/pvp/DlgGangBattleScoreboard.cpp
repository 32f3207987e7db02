/*
 * Turns each score event into two label captions. OnScore does not read the message itself:
 * RefreshScores takes names and scores from the guild battle spec and the targets from the mode
 * template. The constructor registers for the event before OnInitDialog binds the controls, so an
 * event that finds no labels is passed over. After OnInitDialog hides the board, nothing here
 * makes it visible again.
 */
#include "DlgGangBattleScoreboard.h"

#include <cstring>

#include <DataRecords.h>

#include "DataTemplate.h"
#include "Datalayer.h"
#include "DialogFactory.h"
#include "GuildBattleSpec.h"
#include "HUDButton.h"
#include "HUDLabel.h"
#include "HUDMessage.h"
#include "InlMsg.h"
#include "KyvCodePage.h"
#include "KyvFormat.h"
#include "PvpTitleDrag.h"
#include "ShellMessages.h"
#include "SpecPointers.h"

namespace {

constexpr int32_t kScoreEventDrag = 6;
constexpr int32_t kScoreEventDown = 7;
constexpr int32_t kScoreEventUp = 8;
constexpr int32_t kScoreEventClick = 107;
// "【%s】:%d/%d": side name, score, target score.
constexpr const char16_t* kScoreFormat = u"\u3010%s\u3011:%d/%d";

// The names are UTF-8, while kScoreFormat and the captions are wide text, so each name is
// converted before it fills the %s.
std::u16string ScoreName(const std::string& name)
{
    std::u16string wide;
    KyvUtf8ToWide(name.data(), name.size(), wide);
    return wide;
}

} // namespace

DlgGangBattleScoreboard::DlgGangBattleScoreboard() : CHUDDialog(nullptr, -1, HUD_RECT())
{
    ClaimWindowGlobal(g_pDlgGangBattleScoreboard, this);
    Datalayer::GetInstance()->Register(INLMSG_D2C_GUILDBATTLE_SCORE,
                                       NewDatalayerCallback(this, &DlgGangBattleScoreboard::OnScore));
}

DlgGangBattleScoreboard::~DlgGangBattleScoreboard()
{
    // The global is cleared only while it still points here, so destroying an older board cannot
    // wipe the pointer of a newer one.
    if (g_pDlgGangBattleScoreboard == this)
        g_pDlgGangBattleScoreboard = nullptr;
    if (Datalayer* events = Datalayer::FindInstance())
        events->Unregister(INLMSG_D2C_GUILDBATTLE_SCORE, this);
}

int DlgGangBattleScoreboard::OnInitDialog()
{
    m_pBtnTitle = dynamic_cast<CHUDButton*>(FindChildByName("DlgGangBattle_Scoreboard_BtnTitle"));
    m_pLbl0 = dynamic_cast<CHUDLabel*>(FindChildByName("DlgGangBattle_Scoreboard_Lbl_0"));
    m_pLbl1 = dynamic_cast<CHUDLabel*>(FindChildByName("DlgGangBattle_Scoreboard_Lbl_1"));
    m_pBtnJoin = dynamic_cast<CHUDButton*>(FindChildByName("DlgActivityTrack_Btn"));
    // A missing control fails the board without a log line.
    if (!m_pBtnTitle || !m_pLbl0 || !m_pLbl1 || !m_pBtnJoin)
        return 0;
    // Press and release both run TitleDragBegin on m_DragOrigin, the same position that
    // TitleDragMove works from during the drag.
    for (int32_t press : {kScoreEventDown, kScoreEventUp})
        m_pBtnTitle->AddEventHandler(this, press, [this](CHUDMessage*) { TitleDragBegin(this, m_DragOrigin); });
    m_pBtnTitle->AddEventHandler(this, kScoreEventDrag,
                                 [this](CHUDMessage* message) { TitleDragMove(this, m_DragOrigin, message); });
    m_pBtnJoin->AddEventHandler(this, kScoreEventClick, [](CHUDMessage*) {
        CShellRequest(INLMSG_C2D_GUILDBATTLE_JOIN).ToServer(1);
    });
    Show(false);
    return 1;
}

void DlgGangBattleScoreboard::RefreshScores()
{
    const GuildBattleTemplate* mode = g_pDataTemplate ? g_pDataTemplate->GetGuildBattleTemplate(1) : nullptr;
    // Without the template, the spec or the first label, both captions keep their old text and no
    // show notification is given.
    if (!mode || !g_pGuildBattleSpec || !m_pLbl0)
        return;
    const GuildBattleScore& score = g_pGuildBattleSpec->GetBattleInfo();
    std::u16string text;
    // A side with 30 points and a target of 500 ends its caption in ":30/500".
    FormatW(text, kScoreFormat, ScoreName(score.strName1), score.nScore1, mode->nAttackerInitScore);
    m_pLbl0->SetCaption(text);
    FormatW(text, kScoreFormat, ScoreName(score.strName2), score.nScore2, mode->nDefenderInitScore);
    m_pLbl1->SetCaption(text);
    // The show notification (sound and event 103) without changing the
    // visibility, which the guild battle window keeps.
    CHUDDialog::OnShow();
}

uint32_t DlgGangBattleScoreboard::OnScore(uint32_t, IMessageReader*)
{
    RefreshScores();
    return 1;
}
