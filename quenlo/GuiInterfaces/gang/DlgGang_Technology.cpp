/*
 * Shows the gang's sciences as a scrollable tree with six summary labels, and lets the player
 * learn one. A choice in the tree reaches Learn, which asks for confirmation, checks the
 * requirements against current data and only then sends the request. Login rebuilds the tree and
 * allows one new tree request, while gang and technology updates refresh the labels. The scroll
 * bar and the tree's client offset describe the same position, so code that moves one must also
 * set the other.
 */
#include "DlgGang_Technology.h"

#include <DataRecords.h>

#include "DataTemplate.h"
#include "Datalayer.h"
#include "DialogFactory.h"
#include "DlgGang_Technology_Tree.h"
#include "GangMemberList.h"
#include "GangSpec.h"
#include "GuiTextFormats.h"
#include "HUDBoxOwner.h"
#include "HUDButton.h"
#include "HUDLabel.h"
#include "HUDMessage.h"
#include "HUDMessageBox.h"
#include "HUDScrollBar.h"
#include "HUDStringTable.h"
#include "InlMsg.h"
#include "ItemDAO.h"
#include "KyvFormat.h"
#include "ShellMessages.h"
#include "SpecPointers.h"
#include "SystemMessage.h"

namespace {

constexpr int32_t kTechnologyEventClick = 107;
constexpr int32_t kTechnologyEventScroll = 122;
constexpr uint32_t kTechnologyBag = 2;
// A science effect of this type needs an intact building.
constexpr int32_t kTechnologyEffectBuilding = 9;

const uint32_t kTechnologyEvents[] = {INLMSG_S2C_PLAYER_LOGIN, INLMSG_GANG_DATA_NOTIFY, INLMSG_GANG_TECHNOLOGY_UPDATE};

// The order matters: RefreshLabels fills these by index, from science count, level and fund to
// total cost, prosperity and total prosperity cost.
const char* const kTechnologyLabels[DlgGang_Technology::kLabels] = {
    "DlgGang_Technology_LblCompletePoint", "DlgGang_Technology_LblLevel",    "DlgGang_Technology_LblMoney",
    "DlgGang_Technology_LblMoneyDExpend",  "DlgGang_Technology_LblFlourish", "DlgGang_Technology_LblFlourishDExpend"};

// The string found under the key serves as the format and must take one integer.
std::u16string TechnologyNumber(const char* key, int32_t value)
{
    std::u16string out;
    FormatW(out, GetHUDString(key).c_str(), value);
    return out;
}

const GuildBuildingEntry* TechnologyBuilding(const GuildDataEntry& guild, int32_t buildingId)
{
    return g_pGangSpec ? g_pGangSpec->GetBuilding(guild.nGuildId, uint32_t(buildingId)) : nullptr;
}

} // namespace

DlgGang_Technology::DlgGang_Technology(CHUDContainer* parent, int32_t id, const HUD_RECT& rect)
    : CHUDDialog(parent, id, rect)
{
    ClaimWindowGlobal(g_pDlgGangTechnology, this);
}

DlgGang_Technology::~DlgGang_Technology()
{
    if (g_pDlgGangTechnology == this)
        g_pDlgGangTechnology = nullptr;
    if (Datalayer* events = Datalayer::FindInstance())
        for (uint32_t eventId : kTechnologyEvents)
            events->Unregister(eventId, this);
}

int DlgGang_Technology::OnCreate()
{
    if (!CHUDDialog::OnCreate())
        return 0;
    // The tree and the scroll bar are created in code and must exist before OnInitDialog, which
    // brings both to the front.
    m_pTree = LoadPanelUi<DlgGang_Technology_Tree>(DlgGang_Technology_Tree::kLayout, this);
    if (!m_pTree)
        return 0;
    m_pTree->SetLearnHandler([this](const GuildScienceTemplate* science) { Learn(science); });
    m_pScroll = new CHUDScrollBar(this, kScrollBarId, HUD_RECT(), true);
    // Stays hidden until LayoutScrollBar finds content taller than the panel.
    m_pScroll->Show(false);
    m_pScroll->AddEventHandler(this, kTechnologyEventScroll, [this](CHUDMessage* message) {
        const int32_t position = int32_t(static_cast<CHUDNotifyMessage*>(message)->GetData());
        // Scrolling down moves the content up, hence the minus sign: position 120 gives a vertical
        // offset of -120. The horizontal offset is kept.
        m_pTree->SetClientOffset(HUD_POSITION(m_pTree->GetClientOffset().x, -position));
    });
    return 1;
}

int DlgGang_Technology::OnInitDialog()
{
    BringChildToFront(m_pTree);
    // Raised after the tree because the bar lies inside the tree's right edge and would otherwise
    // be covered.
    BringChildToFront(m_pScroll);
    for (int32_t i = 0; i < kLabels; ++i) {
        m_pLabels[i] = dynamic_cast<CHUDLabel*>(FindChildByName(kTechnologyLabels[i]));
        if (!m_pLabels[i])
            return 0;
    }
    m_pBtnHelp = dynamic_cast<CHUDButton*>(FindChildByName("DlgGang_Technology_BtnHelp"));
    m_pBtnClose = dynamic_cast<CHUDButton*>(FindChildByName("DlgGang_Technology_BtnClose"));
    if (!m_pBtnHelp || !m_pBtnClose)
        return 0;
    m_pBtnHelp->AddEventHandler(this, kTechnologyEventClick, [this](CHUDMessage*) { gangwindows::ShowHelp(this); });
    m_pBtnClose->AddEventHandler(this, kTechnologyEventClick, [this](CHUDMessage*) { Show(false); });
    Datalayer* events = Datalayer::GetInstance();
    for (uint32_t eventId : kTechnologyEvents)
        events->Register(eventId, NewDatalayerCallback(this, &DlgGang_Technology::OnEvent));
    return 1;
}

// Sends at most one request per login. The flag is cleared only after sending, so a call made
// while there is no gang leaves the request pending for a later call.
void DlgGang_Technology::RequestTree()
{
    const GuildDataEntry* guild = gangwindows::Guild();
    if (!guild || !m_bRequestTree)
        return;
    CShellRequest(INLMSG_GUILDSCIENCE_REQUEST_TREE).U32(guild->nGuildId).ToServer(0);
    m_bRequestTree = false;
}

void DlgGang_Technology::RefreshLabels()
{
    if (!m_pLabels[0])
        return;
    const GuildDataEntry* guild = gangwindows::Guild();
    // Without a gang or its data, the labels are cleared so that no old numbers remain.
    if (!guild || !g_pGangSpec) {
        for (CHUDLabel* label : m_pLabels)
            label->SetCaption(u"");
        return;
    }
    m_pLabels[0]->SetCaption(
        TechnologyNumber("IDS_DLGMANAGE_TECHNOLOGY_LBLCOMPLETEPOINT", int32_t(g_pGangSpec->GetScienceCount())));
    m_pLabels[1]->SetCaption(TechnologyNumber("IDS_DLGMANAGE_TECHNOLOGY_LBLLEVEL", int32_t(guild->nLevel)));
    m_pLabels[2]->SetCaption(gangwindows::Format("IDS_DLGMANAGE_TECHNOLOGY_LBLMONEY",
                                                 FormatMoney(int64_t(guild->nFund), true, 0)));
    m_pLabels[3]->SetCaption(gangwindows::Format("IDS_DLGMANAGE_TECHNOLOGY_LBLMONEYEXPEND",
                                                 FormatMoney(g_pGangSpec->GetTotalScienceGiveCost(), false, 0)));
    // The prosperity: nothing while the record holds none.
    const std::optional<uint32_t> boom = guild::Boom(*guild);
    m_pLabels[4]->SetCaption(boom ? TechnologyNumber("IDS_DLGMANAGE_TECHNOLOGY_LBLFLOURISH", int32_t(*boom)) : u"");
    m_pLabels[5]->SetCaption(
        TechnologyNumber("IDS_DLGMANAGE_TECHNOLOGY_LBLFLOURISHEXPEND", int32_t(g_pGangSpec->GetTotalScienceGiveBoom())));
}

void DlgGang_Technology::LayoutScrollBar()
{
    if (!m_pTree || !m_pScroll)
        return;
    const HUD_RECT& panel = m_pTree->GetRect();
    // Content exactly as tall as the panel counts as fitting. The offset goes back to 0, since a
    // hidden bar could no longer scroll the tree back.
    if (m_pTree->GetContentHeight() <= panel.height) {
        m_pScroll->Show(false);
        m_pTree->SetClientOffset(HUD_POSITION(0, 0));
        return;
    }
    const int32_t width = m_pScroll->GetRect().width;
    // Aligns the bar with the inside of the panel's right edge: a panel at x 10 with width 300 and
    // a bar 16 wide put it at 294.
    m_pScroll->SetPos(HUD_POSITION(panel.x + panel.width - width, panel.y));
    m_pScroll->SetSize(HUD_SIZE(width, panel.height));
    m_pScroll->Show(true);
    m_pScroll->SetScrollRange(0, m_pTree->GetContentHeight(), panel.height, kScrollStep);
    // Reads the position after the range is set, so the tree follows what the bar now holds.
    m_pTree->SetClientOffset(HUD_POSITION(0, -m_pScroll->GetScrollPos()));
}

void DlgGang_Technology::ScrollTo(int32_t position)
{
    if (!m_pScroll || !m_pScroll->IsVisible())
        return;
    m_pScroll->SetScrollPos(position);
    // Uses the position read back from the bar and not the argument, so the tree stays in step if
    // the bar limits the value.
    m_pTree->SetClientOffset(HUD_POSITION(m_pTree->GetClientOffset().x, -m_pScroll->GetScrollPos()));
}

void DlgGang_Technology::OnMouseWheel(CHUDMouseMessage* message)
{
    CHUDDialog::OnMouseWheel(message);
    // A positive wheel delta lowers the position: from 200, a delta of 120 scrolls to 80.
    if (message && m_pScroll && m_pScroll->IsVisible())
        ScrollTo(m_pScroll->GetScrollPos() - message->m_WheelDelta);
}

// Writes one line for each cost the science has. Returns false when a cost cannot be stated,
// because there is no gang or the item is unknown; the text may then be incomplete. A science
// without costs gives true and an empty text.
bool DlgGang_Technology::BuildRequirementText(const GuildScienceTemplate& science, std::u16string& out)
{
    out.clear();
    const GuildDataEntry* guild = gangwindows::Guild();
    if (science.iCost > 0) {
        if (!guild)
            return false;
        out += gangwindows::Format("IDS_DLG_GANGTECHNOLOGY_MONEY_REQUIRE", FormatMoney(science.iCost, false, 0));
        out += u"\n";
    }
    if (science.iBoom > 0) {
        if (!guild)
            return false;
        out += TechnologyNumber("IDS_DLG_GANGTECHNOLOGY_BOOM_REQUIRE", science.iBoom);
        out += u"\n";
    }
    if (science.iItemId != 0) {
        const ItemTemplate* item = g_pDataTemplate ? g_pDataTemplate->GetItemTemplate(uint32_t(science.iItemId)) : nullptr;
        if (!item)
            return false;
        std::u16string line;
        FormatW(line, GetHUDString("IDS_DLG_GANGTECHNOLOGY_ITEM_REQUIRE").c_str(),
                gangwindows::Wide(item->szName, sizeof(item->szName)), science.iItemCount);
        out += line;
        out += u"\n";
    }
    return true;
}

// Returns 0 when the science may be learned, a positive system message id when a rule refuses it,
// and -1 when needed data is missing, which Learn treats as a silent refusal. The first failed
// test decides the message, so the order of the tests matters.
int32_t DlgGang_Technology::CheckRequirements(const GuildScienceTemplate& science)
{
    if (!g_pGangSpec || !g_pGangSpec->IsPlayerGuildPost(1))
        return 16462;
    const GuildDataEntry* guild = gangwindows::Guild();
    if (!guild)
        return -1;
    // A required level of 0 or less means no requirement. Both sides are compared as 64-bit signed
    // values, so the cast does not turn a large level negative.
    if (science.iReqGuildLevel > 0 && int64_t(guild->nLevel) < science.iReqGuildLevel)
        return 16463;
    if (science.iPreScienceId != 0 && !g_pGangSpec->HasScience(uint32_t(science.iPreScienceId)))
        return 16464;
    // Applies only when both the layer and the points are set. With 5 points required and a count
    // of 4 for that layer setting, the result is 16465.
    if (science.iPreLayers > 0 && science.iPreLayerPoints > 0 &&
        int64_t(g_pGangSpec->GetScienceCountInLayer(science.iPreLayers)) < science.iPreLayerPoints)
        return 16465;
    if (science.iPrePoints >= 1 && int32_t(g_pGangSpec->GetScienceCount()) < science.iPrePoints)
        return 16466;
    // An unknown building template or a building the gang does not have ends silently with -1;
    // only a building whose level is too low gives a message.
    if (science.iPreBuildingId != 0 && science.iPreBuildingLevel > 0) {
        if (!g_pDataTemplate || !g_pDataTemplate->GetGuildBuildingTemplate(uint32_t(science.iPreBuildingId)))
            return -1;
        const GuildBuildingEntry* building = TechnologyBuilding(*guild, science.iPreBuildingId);
        if (!building)
            return -1;
        if (int64_t(int32_t(GangBuilding::From(*building).nTestedLevel)) < science.iPreBuildingLevel)
            return 16471;
    }
    // Gathers the four effect pairs so that one loop can test them. For type 9 the value is a
    // building id; other types are skipped.
    const int32_t effects[4][2] = {{science.iEffectTypeA, science.iEffectValA},
                                   {science.iEffectTypeB, science.iEffectValB},
                                   {science.iEffectTypeC, science.iEffectValC},
                                   {science.iEffectTypeD, science.iEffectValD}};
    for (const auto& effect : effects) {
        if (effect[0] != kTechnologyEffectBuilding)
            continue;
        const GuildBuildingEntry* building = TechnologyBuilding(*guild, effect[1]);
        // A building the gang does not have is refused with the same message as one that is not
        // intact.
        if (!building || GangBuilding::From(*building).nState != GangBuilding::kIntact)
            return 16473;
    }
    if (science.iCost > 0 && int64_t(guild->nFund) < science.iCost)
        return 16467;
    // A prosperity the record does not hold refuses nothing: the server decides.
    if (const std::optional<uint32_t> boom = guild::Boom(*guild); science.iBoom > 0 && boom && int64_t(*boom) < science.iBoom)
        return 16468;
    if (science.iItemId != 0) {
        if (!g_pDataTemplate || !g_pDataTemplate->GetItemTemplate(uint32_t(science.iItemId)))
            return -1;
        // Without the item store the count is 0, so a science that needs at least one item is
        // refused.
        const uint32_t held = g_pItemDAO ? g_pItemDAO->CountItemsByTemplate(kTechnologyBag, uint32_t(science.iItemId), 0) : 0;
        if (int64_t(held) < science.iItemCount)
            return 16472;
    }
    return 0;
}

void DlgGang_Technology::Learn(const GuildScienceTemplate* science)
{
    if (!science)
        return;
    std::u16string text;
    if (!BuildRequirementText(*science, text))
        return;
    // A science already learned ends here without a question or a message.
    if (g_pGangSpec && g_pGangSpec->HasScience(science->nScienceId))
        return;
    // The id is copied because the pointer may no longer be valid once the message box returns.
    // The template is then fetched again by this id.
    const uint32_t scienceId = science->nScienceId;
    CHUDBoxOwner owner(this);
    // The answer counts only if OK was pressed and the owner guard still reports the dialog as
    // shown.
    if (CHUDMessageBox::Show(text, u"", kHUDMessageBoxOK | kHUDMessageBoxCancel) != kHUDMessageBoxOK ||
        !owner.Shown())
        return;
    // Checked again as things stand after the question.
    science = g_pDataTemplate ? g_pDataTemplate->GetGuildScienceTemplate(scienceId) : nullptr;
    if (!science)
        return;
    const int32_t failed = CheckRequirements(*science);
    // Only positive results are message ids. The value -1 shows nothing but still stops before the
    // request below.
    if (failed > 0)
        CSystemMessage::GetInstance()->ShowById(uint32_t(failed));
    if (failed != 0)
        return;
    CShellRequest(INLMSG_GUILDSCIENCE_ALLOC_POINT).U32(science->nScienceId).ToServer(0);
}

uint32_t DlgGang_Technology::OnEvent(uint32_t eventId, IMessageReader*)
{
    switch (eventId) {
    case INLMSG_S2C_PLAYER_LOGIN:
        if (m_pTree) {
            // The tree must be built before LayoutScrollBar, which reads its content height to
            // decide whether the bar is needed.
            m_pTree->BuildTree();
            m_pTree->ResetStates();
            LayoutScrollBar();
            if (m_pScroll)
                m_pScroll->SetScrollPos(0);
            // LayoutScrollBar may have set the offset from the bar's old position, so bar and tree
            // are both put back to the top after it.
            m_pTree->SetClientOffset(HUD_POSITION(0, 0));
        }
        // Set even when there is no tree panel, so that RequestTree may send once more for this
        // login.
        m_bRequestTree = true;
        return 1;
    case INLMSG_GANG_DATA_NOTIFY:
    case INLMSG_GANG_TECHNOLOGY_UPDATE:
        RefreshLabels();
        return 1;
    default:
        return 0;
    }
}
