/*
 * Binds four named controls, wires their events and turns a picked link into one request to the
 * server. ShowReward fills the rich label and shows the window; a link event then hands its text
 * to OnLink, which sends it on unchanged. The handlers are added only after OnInitDialog has found
 * all four controls. Return, Close and Escape just hide the window, so its last text stays until
 * the next ShowReward clears it.
 */
#include "DlgRankReward.h"

#include "CharSelRecords.h"
#include "DialogFactory.h"
#include "DlgGuideSystem.h"
#include "HUDButton.h"
#include "HUDMessage.h"
#include "HUDRichLabel.h"
#include "InlMsg.h"
#include "ShellMessages.h"

namespace {

constexpr int32_t kRankRewardEventClick = 107;
constexpr int32_t kRankRewardEventLink = 1006;
constexpr int32_t kRankRewardKeyEscape = 27;
constexpr uint32_t kRankRewardChoice = 1;
// The choice goes with the send flags of a choice.
constexpr uint32_t kRankRewardSendFlags = 1;

// The slot is written even on failure, so a missing control or one of another type leaves it null.
template <typename T>
bool RankRewardBind(CHUDDialog* dialog, T*& slot, const char* name, const char* member, int line)
{
    slot = dynamic_cast<T*>(dialog->GetChildByName(name));
    if (!slot)
        LogLoadControlFailed(member, "DlgRankReward", line);
    return slot != nullptr;
}

} // namespace

DlgRankReward::DlgRankReward() : CHUDDialog(nullptr, -1, HUD_RECT())
{
    ClaimWindowGlobal(g_pDlgRankReward, this);
}

DlgRankReward::~DlgRankReward()
{
    // Clears the global only while it still points here, so an older instance cannot wipe a newer
    // one's pointer.
    if (g_pDlgRankReward == this)
        g_pDlgRankReward = nullptr;
}

int DlgRankReward::OnInitDialog()
{
    // The chain stops at the first failed bind, before a handler is added.
    if (!RankRewardBind(this, m_ui.m_pBtnReturn, "DlgRankReward_BtnReturn", "m_ui.m_pBtnReturn", __LINE__) ||
        !RankRewardBind(this, m_ui.m_pRbl, "DlgRankReward_Rbl", "m_ui.m_pRbl", __LINE__) ||
        !RankRewardBind(this, m_ui.m_pBtnHelp, "DlgRankReward_BtnHelp", "m_ui.m_pBtnHelp", __LINE__) ||
        !RankRewardBind(this, m_ui.m_pBtnClose, "DlgRankReward_BtnClose", "m_ui.m_pBtnClose", __LINE__))
        return 0;
    m_ui.m_pBtnReturn->AddEventHandler(this, kRankRewardEventClick, [this](CHUDMessage*) { Show(false); });
    m_ui.m_pBtnClose->AddEventHandler(this, kRankRewardEventClick, [this](CHUDMessage*) { Show(false); });
    m_ui.m_pBtnHelp->AddEventHandler(this, kRankRewardEventClick, [this](CHUDMessage*) {
        int32_t topic = 0;
        if (GetProperties().GetInt("HelpID", topic))
            ShowGuideBookHelp(topic);
    });
    m_ui.m_pRbl->AddEventHandler(this, kRankRewardEventLink, [this](CHUDMessage* message) {
        // The cast is unchecked: this event must carry a CHUDStringMessage.
        OnLink(static_cast<CHUDStringMessage*>(message)->m_Text);
    });
    return 1;
}

void DlgRankReward::OnKeyDown(CHUDKeyMessage* message)
{
    if (message && message->m_Key == kRankRewardKeyEscape) {
        Show(false);
        message->m_pHandler = this;
        return;
    }
    CHUDDialog::OnKeyDown(message);
}

void DlgRankReward::ShowReward(const std::string& text)
{
    if (m_ui.m_pRbl) {
        m_ui.m_pRbl->Clear();
        m_ui.m_pRbl->AppendContent(text);
    }
    Show(true);
}

void DlgRankReward::OnLink(const std::string& data)
{
    CShellRequest(INLMSG_C2D_RANK_REWARD_SELECT).U32(kRankRewardChoice).Text(data.c_str()).ToServer(kRankRewardSendFlags);
}
