/*
 * Fills the rows of the PvP score frame for the player's current map. The panel is registered for
 * score messages from construction to destruction. Both a message and a call to Refresh build the
 * map key from the player's data and pass it to ShowScores, but only Refresh uses the result to
 * show or hide the panel.
 */
#include "PnlMiniMapPVPScore.h"

#include "CharData.h"
#include "CharSelRecords.h"
#include "Datalayer.h"
#include "HUDLabel.h"
#include "InlMsg.h"
#include "PanelPVPContestInfo.h"
#include "ServerObjectMgr.h"
#include "utlCommon.h"

namespace {

constexpr uint32_t kScoreLineFactor = 1000000;
constexpr uint32_t kScoreOpenMapLimit = 1000;

const CHAR_DATA* ScorePlayerData()
{
    return g_pServerObjectMgr ? g_pServerObjectMgr->GetPlayerCharData() : nullptr;
}

} // namespace

PnlMiniMapPVPScore::PnlMiniMapPVPScore(CHUDContainer* parent) : CHUDPanel(parent)
{
    Datalayer::GetInstance()->Register(INLMSG_GS2C_PVP_CONTEST_SCORE,
                                       NewDatalayerCallback(this, &PnlMiniMapPVPScore::OnScores));
}

PnlMiniMapPVPScore::~PnlMiniMapPVPScore()
{
    // The callback is bound to this object, so it has to be withdrawn before the object goes.
    // Without a data layer instance the step is skipped.
    if (Datalayer* events = Datalayer::FindInstance())
        events->Unregister(INLMSG_GS2C_PVP_CONTEST_SCORE, this);
}

int PnlMiniMapPVPScore::OnInitPanel()
{
    const struct {
        const char* name;
        const char* member;
        CHUDWindow** slot;
        int line;
    } controls[] = {
        {"DlgBigMap_PVPInfo_Frm", "m_ui.m_pFrm", &m_pFrm, __LINE__},
        {"DlgBigMap_PVPInfo_PicBG", "m_ui.m_pPicBG", &m_pPicBG, __LINE__},
        {"DlgBigMap_PVPInfo_Lbl", "m_ui.m_pLbl", &m_pLbl, __LINE__},
        {"DlgBigMap_PVPInfo_PicCamp_0", "m_ui.m_pPicCamp_0", &m_pPicCamp[0], __LINE__},
        {"DlgBigMap_PVPInfo_PicCamp_1", "m_ui.m_pPicCamp_1", &m_pPicCamp[1], __LINE__},
        {"DlgBigMap_PVPInfo_PicCamp_2", "m_ui.m_pPicCamp_2", &m_pPicCamp[2], __LINE__},
    };
    // The first missing control ends the loop and is logged with its own table line; slots after
    // it stay unfilled.
    for (const auto& control : controls) {
        *control.slot = GetChildByName(control.name);
        if (!*control.slot) {
            LogLoadControlFailed(control.member, "GuiInterfaces/PnlMiniMapPVPScore", control.line);
            return 0;
        }
    }
    if (!LoadControlArray(this, m_pLblPointCamp, "DlgBigMap_PVPInfo_LblPointCamp_%d", 0, kScoreRows - 1) ||
        !LoadControlArray(this, m_pLblGoalCamp, "DlgBigMap_PVPInfo_LblGoalCamp_%d", 0, kScoreRows - 1) ||
        !LoadControlArray(this, m_pLblSignCamp, "DlgBigMap_PVPInfo_LblSignCamp_%d", 0, kScoreRows - 1))
        return 0;
    return 1;
}

uint32_t PnlMiniMapPVPScore::CurrentMapKey()
{
    const CHAR_DATA* data = ScorePlayerData();
    if (!data)
        return 0;
    const uint32_t mapId = data->GetMapId();
    const uint32_t rest = mapId % kScoreLineFactor;
    if (rest > kScoreOpenMapLimit)
        return mapId;
    return rest + kScoreLineFactor * data->GetServerLine();
}

bool PnlMiniMapPVPScore::ShowScores(uint32_t mapKey)
{
    // The constructor already registers for scores, so a message can arrive before OnInitPanel has
    // loaded the labels.
    if (!m_pLblPointCamp[0])
        return false;
    return ShowPvpScoreRows(m_pLblPointCamp, m_pLblGoalCamp, m_pLblSignCamp, mapKey);
}

void PnlMiniMapPVPScore::Refresh()
{
    Show(ShowScores(CurrentMapKey()));
}

// The reader goes unused: the message only prompts refilling the rows for the current key. Returns
// 0 for another event or without player data.
uint32_t PnlMiniMapPVPScore::OnScores(uint32_t eventId, IMessageReader*)
{
    if (eventId != INLMSG_GS2C_PVP_CONTEST_SCORE || !ScorePlayerData())
        return 0;
    ShowScores(CurrentMapKey());
    return 1;
}

CHUDLabel* PnlMiniMapPVPScore::GetScoreNameLabel(int32_t row) const
{
    // Null for a row out of range, and also for a control that is not a label.
    return row >= 0 && row < kScoreRows ? dynamic_cast<CHUDLabel*>(m_pLblPointCamp[row]) : nullptr;
}

CHUDLabel* PnlMiniMapPVPScore::GetScoreLabel(int32_t row) const
{
    return row >= 0 && row < kScoreRows ? dynamic_cast<CHUDLabel*>(m_pLblGoalCamp[row]) : nullptr;
}

CHUDWindow* PnlMiniMapPVPScore::GetScoreSign(int32_t row) const
{
    return row >= 0 && row < kScoreRows ? m_pLblSignCamp[row] : nullptr;
}
