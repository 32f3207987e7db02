/*
 * Shows the arena fields of the character record. OnEvent only picks the redraw: RefreshLevel for
 * level and experience, RefreshMatches for matches and wins, both for a whole new record. The
 * message itself is ignored, and each redraw reads the record afresh. Events are registered in the
 * constructor, before OnInitPanel binds the controls, so both redraws first test one label and
 * return while it is null.
 */
#include "PnlPropTussle.h"

#include <string>

#include <DataRecords.h>

#include "CharData.h"
#include "CharSelRecords.h"
#include "DataTemplate.h"
#include "Datalayer.h"
#include "HUDDialog.h"
#include "HUDLabel.h"
#include "HUDProgressBar.h"
#include "HUDStringTable.h"
#include "InlMsg.h"
#include "KyvFormat.h"
#include "PropertyCharData.h"
#include "ServerObjectMgr.h"

namespace {

// The arena words of the character record.
constexpr uint32_t kTussleEventLevel = CHAR_DATA::UpdateEventOf(offsetof(CHAR_DATA, nArenaLevel));
// UpdateEventOf turns a field's offset into the id of the event for its change, so these ids
// follow the record's layout.
constexpr uint32_t kTussleEventExp = CHAR_DATA::UpdateEventOf(offsetof(CHAR_DATA, nArenaExperience));
constexpr uint32_t kTussleEventMatches = CHAR_DATA::UpdateEventOf(offsetof(CHAR_DATA, nArenaMatches));
constexpr uint32_t kTussleEventWins = CHAR_DATA::UpdateEventOf(offsetof(CHAR_DATA, nArenaWins));

// OnEvent sends whatever is not the full record, level or experience to RefreshMatches, so an
// event added here goes there unless OnEvent is changed too.
const uint32_t kTussleEvents[] = {INLMSG_CHAR_DATA, kTussleEventLevel, kTussleEventExp, kTussleEventMatches,
                                  kTussleEventWins};

const CHAR_DATA* TussleCharData()
{
    return g_pServerObjectMgr ? g_pServerObjectMgr->GetPlayerCharData() : nullptr;
}

template <typename... Args>
std::u16string TussleText(const char* key, const Args&... args)
{
    std::u16string text;
    FormatW(text, GetHUDString(key).c_str(), args...);
    return text;
}

} // namespace

PnlPropTussle::PnlPropTussle(CHUDDialog* parent) : CHUDPanel(parent)
{
    Datalayer* events = Datalayer::GetInstance();
    for (uint32_t eventId : kTussleEvents)
        events->Register(eventId, NewDatalayerCallback(this, &PnlPropTussle::OnEvent));
}

PnlPropTussle::~PnlPropTussle()
{
    if (Datalayer* events = Datalayer::FindInstance())
        for (uint32_t eventId : kTussleEvents)
            events->Unregister(eventId, this);
}

// Any control that is missing, or that dynamic_cast finds to be of another class, fails the panel,
// including frames and headings whose text is never set here. The redraws depend on this: they
// test one label and then use the others unchecked.
int PnlPropTussle::OnInitPanel()
{
    auto label = [this](const char* name) { return dynamic_cast<CHUDLabel*>(FindChildByName(name)); };
    m_pFrm = FindChildByName("DlgProperty_PanelTussle_Frm");
    m_pFrm1 = FindChildByName("DlgProperty_PanelTussle_Frm1");
    m_pLblExp = label("DlgProperty_PanelTussle_LblExp");
    m_pPic = FindChildByName("DlgProperty_PanelTussle_Pic");
    m_pPbr = dynamic_cast<CHUDProgressBar*>(FindChildByName("DlgProperty_PanelTussle_Pbr"));
    m_pLblLevel = label("DlgProperty_PanelTussle_LblLevel");
    m_pFrm2 = FindChildByName("DlgProperty_PanelTussle_Frm2");
    m_pLblInformation = FindChildByName("DlgProperty_PanelTussle_LblInformation");
    m_pLblWin = FindChildByName("DlgProperty_PanelTussle_LblWin");
    m_pLblLost = FindChildByName("DlgProperty_PanelTussle_LblLost");
    m_pLblAll = FindChildByName("DlgProperty_PanelTussle_LblAll");
    m_pLblWinodds = FindChildByName("DlgProperty_PanelTussle_LblWinodds");
    m_pLblW = label("DlgProperty_PanelTussle_LblW");
    m_pLblL = label("DlgProperty_PanelTussle_LblL");
    m_pLblA = label("DlgProperty_PanelTussle_LblA");
    m_pLblWO = label("DlgProperty_PanelTussle_LblWO");
    const struct {
        const CHUDWindow* window;
        const char* member;
        int line;
    } binds[] = {{m_pFrm, "m_pFrm", __LINE__},
                 {m_pFrm1, "m_pFrm1", __LINE__},
                 {m_pLblExp, "m_pLblExp", __LINE__},
                 {m_pPic, "m_pPic", __LINE__},
                 {m_pPbr, "m_pPbr", __LINE__},
                 {m_pLblLevel, "m_pLblLevel", __LINE__},
                 {m_pFrm2, "m_pFrm2", __LINE__},
                 {m_pLblInformation, "m_pLblInformation", __LINE__},
                 {m_pLblWin, "m_pLblWin", __LINE__},
                 {m_pLblLost, "m_pLblLost", __LINE__},
                 {m_pLblAll, "m_pLblAll", __LINE__},
                 {m_pLblWinodds, "m_pLblWinodds", __LINE__},
                 {m_pLblW, "m_pLblW", __LINE__},
                 {m_pLblL, "m_pLblL", __LINE__},
                 {m_pLblA, "m_pLblA", __LINE__},
                 {m_pLblWO, "m_pLblWO", __LINE__}};
    for (const auto& bind : binds)
        if (!bind.window) {
            LogLoadControlFailed(bind.member, "PnlPropTussle", bind.line);
            return 0;
        }
    return 1;
}

uint32_t PnlPropTussle::OnEvent(uint32_t eventId, IMessageReader*)
{
    if (eventId == INLMSG_CHAR_DATA) {
        RefreshLevel();
        RefreshMatches();
    } else if (eventId == kTussleEventLevel || eventId == kTussleEventExp) {
        RefreshLevel();
    } else {
        RefreshMatches();
    }
    return 1;
}

// A level without a row in the template still gets its caption, but the experience label and the
// bar keep what they showed before.
void PnlPropTussle::RefreshLevel()
{
    const CHAR_DATA* data = TussleCharData();
    if (!data || !m_pLblLevel)
        return;
    const uint32_t level = data->nArenaLevel;
    m_pLblLevel->SetCaption(TussleText("IDS_DLG_PROPERTY_TUSSLE_LEVEL", int32_t(level)));
    const TussleLevelTemplate* row = g_pDataTemplate ? g_pDataTemplate->GetTussleLevelTemplate(level) : nullptr;
    if (!row)
        return;
    const uint32_t experience = data->nArenaExperience;
    const uint32_t need = row->nNextLevelExp;
    // A row without a requirement shows 0 %.
    const double rate = need ? double(experience) / double(need) * 100.0 : 0.0;
    // The label shows only the two numbers; the rate goes into the bar's tip. An experience of 250
    // with 1000 needed gives a rate of 25.0.
    m_pLblExp->SetCaption(TussleText("IDS_DLG_PROPERTY_TUSSLE_EXP", int32_t(experience), int32_t(need)));
    m_pPbr->SetTipsText(TussleText("IDS_DLG_PROPERTY_TUSSLE_EXPTIP_FMT", int32_t(experience), int32_t(need), rate),
                        true);
    m_pPbr->SetProgressRange(0, int32_t(need), 1);
    m_pPbr->SetProgress(int32_t(experience));
}

// Redraws all four figures on a change of either field, because lost matches and the win rate
// depend on both. With 40 played and 30 won it shows 30 won, 10 lost, 40 played and a rate of
// 75.0.
void PnlPropTussle::RefreshMatches()
{
    const CHAR_DATA* data = TussleCharData();
    if (!data || !m_pLblW)
        return;
    const uint32_t total = data->nArenaMatches;
    const uint32_t won = data->nArenaWins;
    m_pLblW->SetCaption(TussleText("IDS_DLG_PROPERTY_TUSSLE_SCENE_FMT", int32_t(won)));
    m_pLblL->SetCaption(TussleText("IDS_DLG_PROPERTY_TUSSLE_SCENE_FMT", int32_t(total - won)));
    m_pLblA->SetCaption(TussleText("IDS_DLG_PROPERTY_TUSSLE_SCENE_FMT", int32_t(total)));
    // Multiplying in double keeps large counts from overflowing 32 bits, and a player with no
    // matches gets 0 instead of a division by zero.
    const double odds = total ? double(won) * 100.0 / double(total) : 0.0;
    m_pLblWO->SetCaption(TussleText("IDS_DLG_PROPERTY_TUSSLE_WINODDS", odds));
}
