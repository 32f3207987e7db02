/*
 * Turns six check boxes into the bit mask of marker kinds the maps show, and hosts the PvP score
 * frame as a child panel. OnInitPanel finds and checks the boxes and loads the frame. After that,
 * a box change recomputes the whole mask and hands it to the map manager, while SetFlags works the
 * other way and sets the boxes from a mask.
 */
#include "PnlBigMapFlagSetting.h"

#include "CharSelRecords.h"
#include "CMapMgr.h"
#include "HUDCheckBox.h"
#include "HUDFactoryMgr.h"
#include "HUDInterface.h"
#include "HUDMap.h"
#include "HUDMessage.h"
#include "PnlMiniMapPVPScore.h"

namespace {

constexpr int32_t kFlagBoxChanged = 109;
constexpr const char* kFlagScoreLayout = "DlgBigMap_PVPInfo.xml";

const char* const kFlagBoxNames[PnlBigMapFlagSetting::kBoxCount] = {
    "DlgBigMap_ChkFunNPC",      "DlgBigMap_ChkMissionNPC", "DlgBigMap_ChkTeammate",
    "DlgBigMap_ChkTransmitNPC", "DlgBigMap_ChkMonster",    "DlgBigMap_ChkPVP"};

// One check box governs all five mission kinds, together 0x1F00.
constexpr uint32_t kFlagMissionKinds = MMT_MISSION_SILVER_ACCEPT | MMT_MISSION_SILVER_COMPLETE | MMT_MISSION_BLUE |
                                       MMT_MISSION_GOLDEN_ACCEPT | MMT_MISSION_GOLDEN_COMPLETE;

} // namespace

PnlBigMapFlagSetting::PnlBigMapFlagSetting(CHUDContainer* parent) : CHUDPanel(parent) {}

PnlBigMapFlagSetting::~PnlBigMapFlagSetting() = default;

int PnlBigMapFlagSetting::OnInitPanel()
{
    for (int32_t box = 0; box < kBoxCount; ++box) {
        m_pBoxes[box] = dynamic_cast<CHUDCheckBox*>(GetChildByName(kFlagBoxNames[box]));
        if (!m_pBoxes[box])
            return 0;
        // Checked before its handler is attached, so this box's initial state pushes no mask.
        m_pBoxes[box]->SetCheck(1);
        m_pBoxes[box]->AddEventHandler(this, kFlagBoxChanged,
                                       [this](CHUDMessage*) { CMapMgr::GetInstance()->SetTypeMask(uint32_t(GetMask())); });
    }
    auto* score = new PnlMiniMapPVPScore(this);
    if (!GetFactoryMgr()->LoadPanelLayout(score, kFlagScoreLayout)) {
        DeleteChild(score);
        LogLoadControlFailed("m_pPnlPVPScore", "GuiInterfaces/PnlBigMapFlagSetting", __LINE__);
        return 0;
    }
    CHUDInterface* root = CHUDInterface::GetInstance();
    score->AddEventHandler(root->GetEventSink(), 105, [root](CHUDMessage* message) { root->OnPanelShown(message); });
    score->AddEventHandler(root->GetEventSink(), 106, [root](CHUDMessage* message) { root->OnPanelHidden(message); });
    // Stored only once the layout has loaded, so RefreshPvpScore does nothing after a failed load.
    m_pPnlPVPScore = score;
    return 1;
}

void PnlBigMapFlagSetting::SetFlags(int32_t mask)
{
    m_nFlags = mask;
    const uint32_t bits = uint32_t(mask);
    // Indexed by EBox, so the order must match. One mission bit is enough to test because GetMask
    // keeps or clears all five together.
    const uint32_t governed[kBoxCount] = {MMT_FUNNPC, MMT_MISSION_SILVER_ACCEPT, MMT_TEAMMATE,
                                          MMT_TRANSMITNPC, MMT_MONSTER, MMT_PVP};
    for (int32_t box = 0; box < kBoxCount; ++box)
        if (m_pBoxes[box])
            m_pBoxes[box]->SetCheck((bits & governed[box]) ? 1 : 0);
}

int32_t PnlBigMapFlagSetting::GetMask() const
{
    const auto checked = [this](int32_t box) { return m_pBoxes[box] && m_pBoxes[box]->GetCheck() != 0; };
    // Starts with every bit set and only clears, so MMT_SELF and other kinds without a box
    // survive. A missing box counts as unchecked. With only the monster box unchecked the result
    // is 0xFFFFFFBF.
    uint32_t mask = 0xFFFFFFFF;
    if (!checked(kBoxFunNpc))
        mask &= ~uint32_t(MMT_FUNNPC);
    if (!checked(kBoxMissionNpc))
        mask &= ~kFlagMissionKinds;
    if (!checked(kBoxTeammate))
        mask &= ~uint32_t(MMT_TEAMMATE);
    if (!checked(kBoxTransmitNpc))
        mask &= ~uint32_t(MMT_TRANSMITNPC);
    if (!checked(kBoxPvp))
        mask &= ~uint32_t(MMT_PVP);
    if (!checked(kBoxMonster))
        mask &= ~uint32_t(MMT_MONSTER);
    return int32_t(mask);
}

void PnlBigMapFlagSetting::RefreshPvpScore()
{
    if (m_pPnlPVPScore)
        m_pPnlPVPScore->Refresh();
}
