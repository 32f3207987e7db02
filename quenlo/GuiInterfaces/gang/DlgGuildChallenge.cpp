/*
 * Shows a gang's challenges for one category and, optionally, one type, and keeps the tree, the
 * two panels and the progress bars in step with that choice. OnInitDialog binds the controls, and
 * Bound() stays false until it has found every one of them. The radio buttons, the tree and the
 * challenge notification all end in Refresh, which redraws from m_nCategory, m_nType and the
 * global specs. Opening the window returns to the first category without a type and requests the
 * data if that is still needed; Reset makes it needed again.
 */
#include "DlgGuildChallenge.h"

#include <cstring>
#include <string>

#include <DataRecords.h>

#include "CharSelRecords.h"
#include "DataTemplate.h"
#include "Datalayer.h"
#include "DialogFactory.h"
#include "DlgGangStorage.h"
#include "DlgGuideSystem.h"
#include "GangSpec.h"
#include "GuildChallengeSpec.h"
#include "HUDButton.h"
#include "HUDLabel.h"
#include "HUDMessage.h"
#include "HUDProgressBar.h"
#include "HUDRadioButton.h"
#include "HUDTreeView.h"
#include "HUDTreeViewItem.h"
#include "HUDTreeViewWindow.h"
#include "InlMsg.h"
#include "KyvCodePage.h"
#include "PnlGangAchievementItem.h"
#include "PnlGangAchievementLately.h"
#include "PnlGangAchievementView.h"
#include "ShellMessages.h"
#include "SpecPointers.h"

namespace {

constexpr int32_t kChallengeEventClick = 107;
constexpr int32_t kChallengeEventCheck = 109;
constexpr int32_t kChallengeEventSelect = 117;
// The constructor and the destructor both walk this array, so an event added here is registered
// and unregistered together, but OnEvent also needs a case for it.
const uint32_t kChallengeEvents[] = {INLMSG_S2C_PLAYER_LOGOUT, INLMSG_S2C_PLAYER_LOGIN,
                                     INLMSG_D2C_GUILDCHALLENGEINFO_NOTIFY, INLMSG_GANG_DATA_NOTIFY};

std::u16string ChallengeText(const char* text, size_t limit)
{
    // The length is capped at the field size, so a name that fills its array without a terminator
    // is not read past the end.
    std::u16string wide;
    KyvUtf8ToWide(text, strnlen(text, limit), wide);
    return wide;
}

} // namespace

using namespace gang_challenge;

DlgGuildChallenge::DlgGuildChallenge() : CHUDDialog(nullptr, -1, HUD_RECT())
{
    ClaimWindowGlobal(g_pDlgGuildChallenge, this);
    Datalayer* events = Datalayer::GetInstance();
    // Events are registered before the controls are bound, so the handlers can run on an unbound
    // window. Refresh checks Bound() and Reset checks each panel for that reason.
    for (uint32_t eventId : kChallengeEvents)
        events->Register(eventId, NewDatalayerCallback(this, &DlgGuildChallenge::OnEvent));
}

DlgGuildChallenge::~DlgGuildChallenge()
{
    // Another window may have taken over the global since, and its pointer must not be cleared.
    if (g_pDlgGuildChallenge == this)
        g_pDlgGuildChallenge = nullptr;
    if (Datalayer* events = Datalayer::FindInstance())
        for (uint32_t eventId : kChallengeEvents)
            events->Unregister(eventId, this);
}

int DlgGuildChallenge::OnInitDialog()
{
    m_pLately = gang_storage::CreatePanel<PnlGangAchievementLately>(this, "DlgGangAchievement_Lately.xml");
    m_pView = gang_storage::CreatePanel<PnlGangAchievementView>(this, "DlgGangAchievement_View.xml");
    if (!m_pLately || !m_pView) {
        // If both panels failed, m_pLately is the one reported.
        LogLoadControlFailed(m_pLately ? "m_pView" : "m_pLately", "DlgGuildChallenge.cpp", __LINE__);
        return 0;
    }
    auto find = [this](const char* name) { return FindChildByName(name); };
    m_pBtnHelp = dynamic_cast<CHUDButton*>(find("DlgGangAchievement_BtnHelp"));
    m_pBtnClose = dynamic_cast<CHUDButton*>(find("DlgGangAchievement_BtnClose"));
    // The order sets the category number, which is the index plus one: RadDailyInspirit at index 2
    // is category 3. OnCategoryChange relies on it.
    static const char* const kRadios[kCategories] = {
        "DlgGangAchievement_RadDailyChallenge", "DlgGangAchievement_RadWeeklyChallenge",
        "DlgGangAchievement_RadDailyInspirit", "DlgGangAchievement_RadWeeklyInspirit",
        "DlgGangAchievement_RadAchievement"};
    for (int32_t i = 0; i < kCategories; ++i)
        m_pRad[i] = dynamic_cast<CHUDRadioButton*>(find(kRadios[i]));
    CHUDTreeView* tree = dynamic_cast<CHUDTreeView*>(find("DlgGangAchievement_Trev"));
    m_pLblPoint = dynamic_cast<CHUDLabel*>(find("DlgGangAchievement_LblPoint"));
    m_pLblCount = dynamic_cast<CHUDLabel*>(find("DlgGangAchievement_LblCount"));
    // BuildTree hands these pairs to the top-level types in this order, so the first top-level
    // type in the data gets PbrTotal and LblTotal.
    static const char* const kPairNames[kPairs][2] = {
        {"DlgGangAchievement_PbrTotal", "DlgGangAchievement_LblTotal"},
        {"DlgGangAchievement_PbrMission", "DlgGangAchievement_LblMission"},
        {"DlgGangAchievement_PbrPVP", "DlgGangAchievement_LblPVP"},
        {"DlgGangAchievement_PbrInstance", "DlgGangAchievement_LblInstance"},
        {"DlgGangAchievement_PbrReputation", "DlgGangAchievement_LblReputation"},
        {"DlgGangAchievement_PbrBusiness", "DlgGangAchievement_LblBusiness"}};
    for (int32_t i = 0; i < kPairs; ++i) {
        m_Pairs[i].bar = dynamic_cast<CHUDProgressBar*>(find(kPairNames[i][0]));
        m_Pairs[i].label = dynamic_cast<CHUDLabel*>(find(kPairNames[i][1]));
    }
    m_pTrevRoot = dynamic_cast<CHUDLabel*>(find("DlgGangAchievement_TrevRoot"));
    m_pTrevChild = dynamic_cast<CHUDLabel*>(find("DlgGangAchievement_TrevChild"));
    // A control that is absent and one of the wrong class both arrive here as null, since
    // dynamic_cast fails on either. The first null is logged with its own line and ends the
    // initialisation.
    const struct {
        const CHUDWindow* window;
        const char* member;
        int line;
    } binds[] = {{m_pBtnHelp, "m_pBtnHelp", __LINE__},
                 {m_pBtnClose, "m_pBtnClose", __LINE__},
                 {m_pRad[0], "m_pRadDailyChallenge", __LINE__},
                 {m_pRad[1], "m_pRadWeeklyChallenge", __LINE__},
                 {m_pRad[2], "m_pRadDailyInspirit", __LINE__},
                 {m_pRad[3], "m_pRadWeeklyInspirit", __LINE__},
                 {m_pRad[4], "m_pRadAchievement", __LINE__},
                 {tree, "m_pTrev", __LINE__},
                 {m_pLblPoint, "m_pLblPoint", __LINE__},
                 {m_pLblCount, "m_pLblCount", __LINE__},
                 {m_Pairs[0].bar, "m_pPbrTotal", __LINE__},
                 {m_Pairs[0].label, "m_pLblTotal", __LINE__},
                 {m_Pairs[1].bar, "m_pPbrMission", __LINE__},
                 {m_Pairs[1].label, "m_pLblMission", __LINE__},
                 {m_Pairs[2].bar, "m_pPbrPVP", __LINE__},
                 {m_Pairs[2].label, "m_pLblPVP", __LINE__},
                 {m_Pairs[3].bar, "m_pPbrInstance", __LINE__},
                 {m_Pairs[3].label, "m_pLblInstance", __LINE__},
                 {m_Pairs[4].bar, "m_pPbrReputation", __LINE__},
                 {m_Pairs[4].label, "m_pLblReputation", __LINE__},
                 {m_Pairs[5].bar, "m_pPbrBusiness", __LINE__},
                 {m_Pairs[5].label, "m_pLblBusiness", __LINE__},
                 {m_pTrevRoot, "m_pTrevRoot", __LINE__},
                 {m_pTrevChild, "m_pTrevChild", __LINE__}};
    for (const auto& bind : binds)
        if (!bind.window) {
            LogLoadControlFailed(bind.member, "DlgGuildChallenge.cpp", bind.line);
            return 0;
        }
    // Set only after all the checks, because Bound() tests this pointer. Assigning it earlier
    // would let Refresh use null labels or bars after a failed bind.
    m_pTrev = tree;
    m_pBtnHelp->AddEventHandler(this, kChallengeEventClick, [this](CHUDMessage*) { ShowHelp(); });
    m_pBtnClose->AddEventHandler(this, kChallengeEventClick, [this](CHUDMessage*) { Show(false); });
    for (CHUDRadioButton* radio : m_pRad)
        radio->AddEventHandler(this, kChallengeEventCheck, [this](CHUDMessage*) { OnCategoryChange(); });
    m_pTrev->AddEventHandler(this, kChallengeEventSelect, [this](CHUDMessage*) { OnTypeSelected(); });
    BuildTree();
    Show(false);
    return 1;
}

// Builds the type tree in one pass. A type becomes a child if its nRootID already has a node, and
// a top-level item otherwise, so a parent has to come before its children in the data list.
// Without the data tables the tree stays empty.
void DlgGuildChallenge::BuildTree()
{
    if (!g_pDataTemplate)
        return;
    CHUDContainer* items = m_pTrev->GetTreeWindow();
    const HUD_SIZE size = m_pTrevRoot->GetSize();
    for (const GuildChallengeTypeTemplate* type : g_pDataTemplate->GetGuildChallengeTypeList()) {
        if (!type)
            continue;
        auto* label = new CHUDLabel(items, -1, HUD_RECT(0, 0, size.width, size.height));
        label->SetCaption(ChallengeText(type->szName, sizeof(type->szName)));
        const auto parent = m_Nodes.find(type->nRootID);
        CHUDLabel* style = parent == m_Nodes.end() ? m_pTrevRoot : m_pTrevChild;
        label->SetBGStyle(style->GetBGStyle());
        label->SetTextAlign(style->GetTextAlign());
        CHUDTreeViewItem* node = nullptr;
        if (parent == m_Nodes.end()) {
            node = m_pTrev->InsertItem(label, m_pTrev->GetItemCount());
            // Each top-level type claims the first free pair. With eight such types, the first six
            // get a bar and a caption, and the last two appear in the tree only.
            for (Pair& pair : m_Pairs)
                if (!pair.used) {
                    pair.used = true;
                    pair.label->SetCaption(label->GetCaption());
                    pair.type = int32_t(type->nID);
                    break;
                }
        } else {
            node = m_pTrev->InsertChildItem(parent->second, label, m_pTrev->GetChildCount(parent->second));
        }
        if (!node)
            continue;
        // OnTypeSelected reads the type id back from here, while m_Nodes serves the opposite
        // lookup from id to node.
        node->SetData(type->nID);
        m_Nodes[int32_t(type->nID)] = node;
    }
}

void DlgGuildChallenge::OnShow()
{
    // No show sound and no show event: the window shows the daily
    // challenges afresh each time.
    RequestInfo();
    if (!Bound())
        return;
    // The category and type are assigned directly, so the result does not depend on SetCheck
    // raising the check event.
    m_pRad[0]->SetCheck(1);
    m_nCategory = 1;
    m_nType = 0;
    Refresh();
}

void DlgGuildChallenge::RequestInfo()
{
    if (!m_bRequestNeeded)
        return;
    // Cleared as soon as the request is made, not when the reply comes, so reopening the window
    // while waiting sends no second request.
    m_bRequestNeeded = false;
    CShellRequest(INLMSG_C2D_GUILDCHALLENGEINFO_REQUEST).ToServer();
}

CHUDTreeViewItem* DlgGuildChallenge::FindNode(int32_t typeId) const
{
    const auto it = m_Nodes.find(typeId);
    return it == m_Nodes.end() ? nullptr : it->second;
}

void DlgGuildChallenge::SelectType(int32_t typeId)
{
    CHUDTreeViewItem* node = FindNode(typeId);
    if (!node || !Bound())
        return;
    m_pTrev->SelectItem(node);
    // Set here as well as in OnTypeSelected, so the view is right whether or not SelectItem raises
    // the select event.
    m_nType = typeId;
    Refresh();
}

void DlgGuildChallenge::OnCategoryChange()
{
    // The first checked button wins: index 3 gives category 4. If none is checked the category
    // stays as it was, but the type is still cleared, which brings back the summary.
    for (int32_t i = 0; i < kCategories; ++i)
        if (m_pRad[i]->GetCheck()) {
            m_nCategory = i + 1;
            break;
        }
    m_nType = 0;
    Refresh();
}

void DlgGuildChallenge::OnTypeSelected()
{
    // Without a selected node the current type is kept and nothing is redrawn.
    if (CHUDTreeViewItem* node = m_pTrev->GetSelectedItem()) {
        m_nType = int32_t(node->GetData());
        Refresh();
    }
}

void DlgGuildChallenge::Refresh()
{
    // Data that arrives while the window is hidden is not drawn at that moment; OnShow calls
    // Refresh again.
    if (!Bound() || !IsVisible())
        return;
    // Type 0 stands for no chosen type. The progress bars belong to that summary state, so they
    // are recalculated there only and keep their old values while a type is shown.
    if (m_nType != 0) {
        m_pView->Show(true);
        m_pLately->Show(false);
        m_pView->Fill(m_nCategory, m_nType);
    } else {
        m_pTrev->CollapseAll();
        m_pLately->Show(true);
        m_pView->Show(false);
        m_pLately->Fill(m_nCategory);
        UpdateProgress();
    }
    // The achievement points and count: nothing where the record holds none.
    const GuildDataEntry* gang = g_pGangSpec ? g_pGangSpec->GetGuildInfo() : nullptr;
    // The empty optional separates a record that holds no value from a real zero: the first leaves
    // the label blank, the second prints 0.
    const std::optional<uint32_t> points = gang ? guild::AchievementPoints(*gang) : std::nullopt;
    const std::optional<uint32_t> count = gang ? guild::AchievementCount(*gang) : std::nullopt;
    std::u16string text;
    if (points)
        FormatW(text, GetHUDString("IDS_DLG_GANGACHIEVEMENT_LBLPOINT").c_str(), int32_t(*points));
    m_pLblPoint->SetCaption(text);
    // Without this the points text would appear in the count label when the record holds points
    // but no count.
    text.clear();
    if (count)
        FormatW(text, GetHUDString("IDS_DLG_GANGACHIEVEMENT_LBLCOUNT").c_str(), int32_t(*count));
    m_pLblCount->SetCaption(text);
}

// Counts, for each pair, the challenges of the current category that belong to its type, walking
// the whole list once per pair. With five matching entries, one of them left out and two
// completed, the bar runs from 0 to 4, stands at 2 and reads "2/4". Without a challenge spec each
// bar reads "0/0".
void DlgGuildChallenge::UpdateProgress()
{
    for (Pair& pair : m_Pairs) {
        int32_t count = 0;
        int32_t done = 0;
        if (g_pGuildChallengeSpec)
            for (const GuildChallengeInfoEntry& entry : g_pGuildChallengeSpec->GetChallengeList()) {
                if (Category(entry) != m_nCategory || State(entry) == kStateLeftOut)
                    continue;
                const GuildChallengeTemplate* challenge = FindTemplate(entry);
                // A challenge names two types and counts if either matches, so the same challenge
                // can add to two different bars.
                if (!challenge || (challenge->nNode1 != pair.type && challenge->nNode2 != pair.type))
                    continue;
                ++count;
                done += State(entry) == kStateCompleted ? 1 : 0;
            }
        pair.bar->SetProgressRange(0, count, 1);
        pair.bar->SetProgress(done);
        std::u16string caption;
        FormatW(caption, u"%d/%d", done, count);
        pair.bar->SetCaption(caption);
    }
}

void DlgGuildChallenge::ShowHelp()
{
    int32_t topic = 0;
    // Without a HelpID property on the window, the button does nothing.
    if (GetProperties().GetInt("HelpID", topic))
        ShowGuideBookHelp(topic);
}

// Drops everything tied to the old character or gang. It only marks the request as needed; the
// request itself goes out when RequestInfo next runs, as OnShow does. The panels are told to
// forget their contents because the list behind them has just been cleared.
void DlgGuildChallenge::Reset()
{
    m_bRequestNeeded = true;
    if (g_pGuildChallengeSpec)
        g_pGuildChallengeSpec->ClearChallengeList();
    if (m_pLately)
        m_pLately->Forget();
    if (m_pView)
        m_pView->Forget();
}

uint32_t DlgGuildChallenge::OnEvent(uint32_t eventId, IMessageReader*)
{
    switch (eventId) {
    case INLMSG_S2C_PLAYER_LOGOUT:
    case INLMSG_S2C_PLAYER_LOGIN:
        Reset();
        return 1;
    case INLMSG_GANG_DATA_NOTIFY:
        // Only the loss of the gang matters here. While the gang still has a record, the
        // notification is accepted without redrawing the points or the count.
        if (!g_pGangSpec || !g_pGangSpec->GetGuildInfo()) {
            Reset();
            Show(false);
        }
        return 1;
    case INLMSG_D2C_GUILDCHALLENGEINFO_NOTIFY:
        Refresh();
        return 1;
    default:
        return 0;
    }
}
