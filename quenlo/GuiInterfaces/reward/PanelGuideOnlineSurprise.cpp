/*
 * Lists guides tied to a day count, shows the details of the selected one and asks the guide
 * manager for its reward. Guide updates reach OnGameEvent and lead to Rebuild, which sorts the
 * guides into five state lists, adds the rows and selects the last chosen guide again. SelectGuide
 * passes control to ShowSelection, which fills the texts, the claim button and both scrollers from
 * the guide's template, its live entry and the history. The chosen guide id, the day count and the
 * guide type are shared by these steps.
 */
#include "PanelGuideOnlineSurprise.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "CharData.h"
#include "CharSelRecords.h"
#include "DataTemplate.h"
#include "Datalayer.h"
#include "DlgGuideSystem.h"
#include "Formula.h"
#include "GuideHintGui.h"
#include "GuideManage.h"
#include "GuiTextFormats.h"
#include "HUDButton.h"
#include "HUDFont.h"
#include "HUDLVItem.h"
#include "HUDLVWindow.h"
#include "HUDLabel.h"
#include "HUDListView.h"
#include "HUDMessage.h"
#include "HUDPicture.h"
#include "HUDRes.h"
#include "HUDRichLabel.h"
#include "HUDStringTable.h"
#include "InlMsg.h"
#include "KyvFormat.h"
#include "KyvNumbers.h"
#include "KyvText.h"
#include "QuestTextBuilder.h"
#include "RichTextMarkup.h"
#include "RouteFinder.h"
#include "ServerObjectMgr.h"
#include "SpecPointers.h"
#include "SystemInfoSpec.h"
#include "iltmessage.h"

namespace {

constexpr int32_t kSurpriseEventClick = 107;
constexpr int32_t kSurpriseEventSelect = 117;
constexpr int32_t kSurpriseEventLink = 1006;
constexpr int32_t kSurpriseBarWidth = 20;
constexpr int32_t kSurpriseBarStep = 5;
constexpr uint32_t kSurpriseRowAlign = 2184;
constexpr int32_t kSurpriseTitleFont = 40002;
constexpr uint8_t kSurpriseActionSeen = 1;
constexpr uint8_t kSurpriseActionClaim = 3;
constexpr const char* kSurpriseSource = "PanelGuideOnlineSurprise";

const uint32_t kSurpriseEvents[] = {INLMSG_S2C_GUIDE_CLEAR,
                                    INLMSG_S2C_GUIDE_UPDATE,
                                    INLMSG_S2C_GUIDE_UPDATE_FINISH,
                                    INLMSG_S2C_GUIDE_HISTORY_UPDATE,
                                    INLMSG_GUIDE_SHOW_LEVEL,
                                    INLMSG_S2C_PLAYER_LOGOUT,
                                    INLMSG_GS2C_GUIDE_ONLINE_SURPRISE_CREATE_DAY};

// Indexed by state, so the order matters: 0 is completed with the prize still to take, 1 is done,
// 2 is under way, 3 has no entry yet and 4 is past its day.
const struct {
    const char* key;
    int32_t colour;
} kSurpriseStates[PanelGuideOnlineSurprise::kStateCount] = {
    {"IDS_DLG_GUIDE_ONLINESURPRISE_STATE_0", 1201}, {"IDS_DLG_GUIDE_ONLINESURPRISE_STATE_1", 1203},
    {"IDS_DLG_GUIDE_ONLINESURPRISE_STATE_2", 1200}, {"IDS_DLG_GUIDE_ONLINESURPRISE_STATE_3", 1202},
    {"IDS_DLG_GUIDE_ONLINESURPRISE_STATE_4", 1203},
};

// The entry's words after the completion state: the action flag, then the
// prize flag.
uint32_t SurpriseActionFlag(const GuideEntry& entry)
{
    return entry.nValueB;
}
uint32_t SurprisePrizeFlag(const GuideEntry& entry)
{
    return entry.nValueC;
}

// The strnlen bound allows for a character array that is full to its last byte with no terminator;
// the std::string then supplies the ending zero that the conversion reads to.
std::u16string SurpriseWide(const char* text, size_t size)
{
    std::u16string wide;
    MultiByteToWide(std::string(text, strnlen(text, size)).c_str(), wide, true);
    return wide;
}

// Decides whether a finished guide's button may say that a prize was taken. A title counts only
// above 0, while the other fields count for anything but 0.
bool SurpriseHasReward(const GuideTemplate& guide)
{
    return guide.iRewardGolden || guide.iRewardGoldenTicket || guide.iRewardSilver || guide.iRewardSilverTicket ||
           guide.iRewardExp || guide.iRewardHonor || guide.iRewardRenownId || guide.iRewardRenownValue ||
           guide.nRewardItemId1 || guide.nRewardItemId2 || guide.nRewardItemId3 || guide.nRewardItemId4 ||
           guide.iRewardTitle > 0;
}

// The history is kept apart from the live entries, so a guide can be finished here and yet have no
// GuideEntry. Without a guide manager nothing counts as finished.
bool SurpriseFinished(uint32_t guideId)
{
    return g_pGuideManage && g_pGuideManage->GetGuideHistory().IsDone(guideId);
}

} // namespace

// Events can come in before OnInitPanel has bound the controls, which is why ClearTexts, ClearList
// and AppendRow test their pointers.
PanelGuideOnlineSurprise::PanelGuideOnlineSurprise(CHUDContainer* parent) : CHUDPanel(parent)
{
    Datalayer* events = Datalayer::GetInstance();
    for (uint32_t eventId : kSurpriseEvents)
        events->Register(eventId, NewDatalayerCallback(this, &PanelGuideOnlineSurprise::OnGameEvent));
}

PanelGuideOnlineSurprise::~PanelGuideOnlineSurprise()
{
    if (Datalayer* events = Datalayer::FindInstance())
        for (uint32_t eventId : kSurpriseEvents)
            events->Unregister(eventId, this);
}

// Races count from 1 and the flags from 0, so race 3 reads races[2]. Without character data, or
// with a race outside 1 to 6, the answer is false, and Rebuild then lists no guides at all.
bool PanelGuideOnlineSurprise::IsGuideForPlayer(const GuideTemplate& guide)
{
    const CHAR_DATA* data = g_pServerObjectMgr ? g_pServerObjectMgr->GetPlayerCharData() : nullptr;
    if (!data)
        return false;
    const char races[6] = {guide.isRace1, guide.isRace2, guide.isRace3, guide.isRace4, guide.isRace5, guide.isRace6};
    const uint32_t race = data->nRace;
    return race >= 1 && race <= 6 && races[race - 1] != 0;
}

int PanelGuideOnlineSurprise::OnInitPanel()
{
    // The initialisers assign the members while the table is built, so all nine lookups have run
    // before the loop below checks them in order and logs the first one that failed.
    const struct {
        CHUDWindow* window;
        const char* member;
        int line;
    } binds[] = {
        {m_pTitle = dynamic_cast<CHUDLabel*>(GetChildByName("DlgGuide_OnlineSurprise_LblMatter")), "m_ui.m_pTitle",
         __LINE__},
        {m_pInfo = dynamic_cast<CHUDRichLabel*>(GetChildByName("DlgGuide_OnlineSurprise_RblMatter")), "m_ui.m_pInfo",
         __LINE__},
        {m_pCheckPoint = dynamic_cast<CHUDRichLabel*>(GetChildByName("DlgGuide_OnlineSurprise_RblHint")),
         "m_ui.m_pCheckPoint", __LINE__},
        {m_pListView = dynamic_cast<CHUDListView*>(GetChildByName("DlgGuide_OnlineSurprise_Lstv_Target")),
         "m_ui.m_pListView", __LINE__},
        {m_pGetAward = dynamic_cast<CHUDButton*>(GetChildByName("DlgGuide_OnlineSurprise_BtnGetPrize")),
         "m_ui.m_pGetAward", __LINE__},
        {m_pLblReward = dynamic_cast<CHUDLabel*>(GetChildByName("DlgGuide_OnlineSurprise_LblReward")),
         "m_ui.m_pLblReward", __LINE__},
        {m_pLblHint = dynamic_cast<CHUDLabel*>(GetChildByName("DlgGuide_OnlineSurprise_LblHint")), "m_ui.m_pLblHint",
         __LINE__},
        {m_pLblTitle = dynamic_cast<CHUDLabel*>(GetChildByName("DlgGuide_OnlineSurprise_LblTitle")),
         "m_ui.m_pLblTitle", __LINE__},
        {m_pLblActiveTime = dynamic_cast<CHUDLabel*>(GetChildByName("DlgGuide_OnlineSurprise_LblActiveTime")),
         "m_ui.m_pLblActiveTime", __LINE__},
    };
    for (const auto& bind : binds)
        if (!bind.window) {
            LogLoadControlFailed(bind.member, kSurpriseSource, bind.line);
            return 0;
        }
    // The control names count from 1 and the arrays from 0: i = 0 binds RblReward1 and PicReward1.
    for (int32_t i = 0; i < 4; ++i) {
        std::string name;
        FormatA(name, "DlgGuide_OnlineSurprise_RblReward%d", i + 1);
        m_pRblReward[i] = dynamic_cast<CHUDRichLabel*>(GetChildByName(name.c_str()));
        if (!m_pRblReward[i]) {
            LogLoadControlFailed("m_ui.m_pRblReward[index]", kSurpriseSource, __LINE__);
            return 0;
        }
        FormatA(name, "DlgGuide_OnlineSurprise_PicReward%d", i + 1);
        m_pPicReward[i] = dynamic_cast<CHUDPicture*>(GetChildByName(name.c_str()));
        if (!m_pPicReward[i]) {
            LogLoadControlFailed("m_ui.m_pPicReward[index]", kSurpriseSource, __LINE__);
            return 0;
        }
    }
    m_pListView->AddEventHandler(this, kSurpriseEventSelect, [this](CHUDMessage*) { ShowSelection(); });
    // The link's text is read as a decimal number; text with no number at its start gives 0.
    m_pInfo->AddEventHandler(this, kSurpriseEventLink, [](CHUDMessage* message) {
        if (auto* link = dynamic_cast<CHUDStringMessage*>(message))
            TrackFunctionNpc(uint32_t(std::strtoul(link->m_Text.c_str(), nullptr, 10)));
    });
    m_pGetAward->AddEventHandler(this, kSurpriseEventClick, [this](CHUDMessage*) { Claim(); });
    m_pCheckPoint->Show(false);
    // Has to follow the binds, because each bar takes its place and height from its label's
    // rectangle.
    if (!m_InfoScroller.Create(this, m_pInfo, kSurpriseBarWidth, kSurpriseBarStep) ||
        !m_CheckScroller.Create(this, m_pCheckPoint, kSurpriseBarWidth, kSurpriseBarStep))
        return 0;
    return 1;
}

void PanelGuideOnlineSurprise::ClearTexts()
{
    for (CHUDRichLabel* label : m_pRblReward)
        if (label)
            label->Clear();
    if (m_pCheckPoint)
        m_pCheckPoint->Clear();
    if (m_pInfo)
        m_pInfo->Clear();
    if (m_pTitle)
        m_pTitle->SetCaption(std::u16string());
    if (m_pLblActiveTime)
        m_pLblActiveTime->SetCaption(std::u16string());
}

// Empties the rows, the texts and the state lists but keeps m_nChosenGuide, which lets Rebuild
// select the same guide again afterwards.
void PanelGuideOnlineSurprise::ClearList()
{
    if (m_pListView)
        m_pListView->DeleteAllItems(true);
    ClearTexts();
    for (std::vector<uint32_t>& list : m_StateLists)
        list.clear();
}

// Adds nothing when the state's colour or text is missing. The caller has by then put the guide in
// its state list, so a list can hold guides that have no row.
void PanelGuideOnlineSurprise::AppendRow(const GuideTemplate& guide, int32_t state)
{
    if (!m_pListView || state < 0 || state >= kStateCount)
        return;
    const HUDColorStyle* colour = GetHUDRes() ? GetHUDRes()->GetColorStyle(kSurpriseStates[state].colour) : nullptr;
    const std::u16string& text = GetHUDString(kSurpriseStates[state].key);
    if (!colour || text.empty())
        return;
    CHUDLabel* title = m_pListView->CreateCellLabel(0, SurpriseWide(guide.szTitle, sizeof(guide.szTitle)),
                                                    kSurpriseRowAlign);
    CHUDLabel* stateLabel = m_pListView->CreateCellLabel(1, text, kSurpriseRowAlign);
    if (!title || !stateLabel)
        return;
    title->SetColorStyle(colour);
    if (GetHUDRes())
        if (const HUDFontStyle* font = GetHUDRes()->GetFontStyle(kSurpriseTitleFont))
            title->SetFontStyle(font);
    stateLabel->SetColorStyle(colour);
    // The state rides on the second cell's window, where GetRowState reads it back; the guide id
    // goes with both cells as their item data.
    stateLabel->SetWindowData(uint32_t(state));
    // Taken once for both cells, since a second increment would give the title and the state
    // different row ids.
    const int32_t rowId = m_nNextRowId++;
    m_pListView->InsertItem(rowId, 0, title, 0, guide.nGuideId);
    m_pListView->InsertItem(rowId, 1, stateLabel, 0, guide.nGuideId);
}

// Gives -1 when the row, its second cell or that cell's window is missing, which cannot be
// mistaken for a state from 0 to 4.
int32_t PanelGuideOnlineSurprise::GetRowState(int32_t rowIndex) const
{
    CHUDLVItem* cell = m_pListView ? m_pListView->GetItemAt(rowIndex, 1) : nullptr;
    return cell && cell->GetWindow() ? int32_t(cell->GetWindow()->GetWindowData()) : -1;
}

// Works in three passes: the live entries, then the templates with neither an entry nor a place in
// the history, then the finished guides. Only guides of the current type that are open to the
// player's race are taken.
void PanelGuideOnlineSurprise::Rebuild()
{
    if (!g_pGuideManage)
        return;
    // The passes below only append, so without this each update would add all rows a second time.
    ClearList();
    m_nDayCount = g_pGuideManage->GetCreateDays();
    g_pGuideManage->SortGuides();
    // The mark is taken off first and set again below only if some completed entry still has its
    // prize flag at 0.
    if (g_pDlgGuideSystem)
        g_pDlgGuideSystem->SetAttentionMark(kOnlineSurpriseType, false);
    for (const GuideEntry& entry : g_pGuideManage->GetGuideList()) {
        const GuideTemplate* guide = g_pDataTemplate ? g_pDataTemplate->GetGuideTemplate(entry.nGuideId) : nullptr;
        if (!guide || guide->iType != m_nGuideType || !IsGuideForPlayer(*guide))
            continue;
        const uint32_t completed = entry.nState;
        const uint32_t prize = SurprisePrizeFlag(entry);
        // A guide's day is past when iTriggerParam1 is below the day count: at count 5, day 4 is
        // past and day 5 is not. A completed entry whose prize flag is not 1 skips this branch, so
        // its reward keeps a row after the day has gone by.
        if (guide->iTriggerParam1 < m_nDayCount && (completed != 1 || prize == 1)) {
            // Past guides are only noted in list 4; no row is made for them.
            m_StateLists[4].push_back(entry.nGuideId);
            continue;
        }
        if (guide->iType == kOnlineSurpriseType && prize == 0 && completed == 1 && g_pDlgGuideSystem)
            g_pDlgGuideSystem->SetAttentionMark(kOnlineSurpriseType, true);
        // Not completed stays 2; completed gives 1 when the prize flag is 1 and 0 otherwise. An
        // entry with the prize flag at 1 but not completed goes into no list.
        int32_t state = 2;
        if (completed == 1)
            state = prize == 1 ? 1 : 0;
        else if (prize == 1)
            continue;
        m_StateLists[state].push_back(entry.nGuideId);
        AppendRow(*guide, state);
    }
    if (g_pDataTemplate) {
        // Covers guides the player has no entry for. At count 5, one for day 3 goes to list 4
        // without a row, and one for day 5 or later gets a row with state 3.
        for (const GuideTemplate* row : g_pDataTemplate->GetGuideTemplateList()) {
            const GuideTemplate& guide = *row;
            if (guide.iType != m_nGuideType || g_pGuideManage->GetGuide(guide.nGuideId) || !IsGuideForPlayer(guide) ||
                SurpriseFinished(guide.nGuideId))
                continue;
            if (guide.iTriggerParam1 < m_nDayCount) {
                m_StateLists[4].push_back(guide.nGuideId);
            } else {
                m_StateLists[3].push_back(guide.nGuideId);
                AppendRow(guide, 3);
            }
        }
        // Finished guides are listed whatever their day, as the history test comes with no look at
        // the day count.
        for (const GuideTemplate* row : g_pDataTemplate->GetGuideTemplateList()) {
            const GuideTemplate& guide = *row;
            if (guide.iType != m_nGuideType || !SurpriseFinished(guide.nGuideId) || !IsGuideForPlayer(guide))
                continue;
            m_StateLists[1].push_back(guide.nGuideId);
            AppendRow(guide, 1);
        }
    }
    // Rebuilding removed the old rows, so the earlier choice is looked up again by its guide id.
    // If no row has that id, SelectGuide does nothing.
    SelectGuide(m_nChosenGuide);
    UpdateHintButton();
}

void PanelGuideOnlineSurprise::SelectGuide(uint32_t guideId)
{
    if (!m_pListView)
        return;
    const int32_t rows = m_pListView->GetRowCount();
    // Sums the heights of the rows above the wanted one. The sum is 64 bits wide and is clamped to
    // 32 only when it becomes a scroll position.
    int64_t top = 0;
    for (int32_t row = 0; row < rows; ++row) {
        CHUDLVItem* cell = m_pListView->GetItemAt(row, 0);
        if (!cell)
            continue;
        if (cell->GetData() != guideId) {
            top += cell->GetRowHeight();
            continue;
        }
        m_pListView->SetSelectedRow(cell);
        // The chosen row comes into view at the top; near the end the list
        // stops at its last full page.
        CHUDLVWindow* list = m_pListView->GetRowsWindow();
        const int64_t content = list ? list->GetContentSize().height : 0;
        const int64_t view = list ? list->GetRect().height : 0;
        if (content > view) {
            // With a view of 100 and content of 300, a row at 240 would leave only 60 below it, so
            // the list goes to 300 - 100 = 200; a row at 120 leaves 180 and goes to the top of the
            // view. The position is passed negated, as scrolling down moves the content up.
            const int64_t to = top > view && content - top < view ? content - view : top;
            m_pListView->SetScrollPos(HUD_POSITION(0, Clamp32(-to)));
        }
        // Called directly, so the details are filled without counting on SetSelectedRow to raise
        // the select event.
        ShowSelection();
        return;
    }
}

// Fills the whole detail side from the selected row. With no row, or no template for its guide, it
// hides both scroll bars and leaves the texts alone.
void PanelGuideOnlineSurprise::ShowSelection()
{
    CHUDLVItem* row = m_pListView ? m_pListView->GetSelectedRow() : nullptr;
    if (!row) {
        m_InfoScroller.Hide();
        m_CheckScroller.Hide();
        return;
    }
    const uint32_t guideId = row->GetData();
    // The selected cell carries the guide id but not the state. Its row is found by comparing the
    // cells of column 0, and the state is then read from column 1.
    int32_t state = -1;
    const int32_t rows = m_pListView->GetRowCount();
    for (int32_t i = 0; i < rows; ++i)
        if (m_pListView->GetItemAt(i, 0) == row)
            state = GetRowState(i);
    // Stored before the template is looked up, so the next Rebuild comes back to this guide in
    // either case.
    m_nChosenGuide = guideId;
    const GuideTemplate* guide = g_pDataTemplate ? g_pDataTemplate->GetGuideTemplate(guideId) : nullptr;
    if (!guide) {
        m_InfoScroller.Hide();
        m_CheckScroller.Hide();
        return;
    }
    const GuideEntry* entry = g_pGuideManage ? g_pGuideManage->GetGuide(guideId) : nullptr;
    const bool finished = SurpriseFinished(guideId);
    m_pGetAward->SetCaption(GetHUDString("IDS_DLG_GUIDELEVEL_BTNGETPRIZE"));
    // The button is on only for a live entry that is completed (nState 1) with its prize flag at
    // 0. A guide known only from the history has no entry, so its button is off.
    if (!entry || SurprisePrizeFlag(*entry) != 0 || entry->nState != 1 || state == 4) {
        m_pGetAward->Enable(false);
        // The caption for a prize already taken needs both the history's done mark and a template
        // that gives something; a finished guide without a reward keeps the plain caption.
        if (finished && SurpriseHasReward(*guide))
            m_pGetAward->SetCaption(GetHUDString("IDS_DLG_GUIDELEVEL_BTNGETPRIZED"));
    } else {
        m_pGetAward->Enable(true);
    }
    // The rich labels below are filled by appending, so the previous guide's text has to go first.
    ClearTexts();
    m_pTitle->SetCaption(SurpriseWide(guide->szTitle, sizeof(guide->szTitle)));
    m_pInfo->AppendContent(GetRichMarkupOpen(1) + std::string(guide->szDesc, strnlen(guide->szDesc, sizeof(guide->szDesc))) +
                           GetRichMarkupClose(1));

    std::string rewards;
    const struct {
        int32_t amount;
        const char* key;
    } money[] = {{guide->iRewardGolden, "IDS_CURRENCY_GOLD"},
                 {guide->iRewardGoldenTicket, "IDS_CURRENCY_GOLDTICKET"},
                 {guide->iRewardSilver, "IDS_CURRENCY_SILVER"},
                 {guide->iRewardSilverTicket, "IDS_CURRENCY_SILVERTICKET"}};
    for (const auto& m : money)
        if (m.amount != 0)
            rewards += "<Paragraph>" + MakeLabelValueText(GetHUDString(m.key), FormatMoney(m.amount, true, 0)) +
                       "</Paragraph>";
    // iRewardExp has two readings: with iRewardFunc at 0 it is the amount itself, otherwise it is
    // the id of a formula. The formula's result is saturated, so a value too large for 32 bits
    // stops at the limit.
    int32_t experience = guide->iRewardExp;
    if (guide->iRewardFunc != 0 && CFormulaMgr::GetInstance())
        if (CFormula* formula = CFormulaMgr::GetInstance()->GetFormula(uint32_t(guide->iRewardExp)))
            experience = SaturateCast<int32_t>(formula->Evaluate());
    WriteAwardValueLine(rewards, experience, GetHUDString("IDS_DLG_MISSION_EXP"));
    WriteTitleAwardLine(rewards, guide->iRewardTitle);
    WriteRenownAwardLine(rewards, guide->iRewardRenownId, guide->iRewardRenownValue);
    WriteAwardValueLine(rewards, guide->iRewardHonor, GetHUDString("IDS_DLG_MISSION_HONOR"));
    const uint32_t items[4] = {guide->nRewardItemId1, guide->nRewardItemId2, guide->nRewardItemId3,
                               guide->nRewardItemId4};
    const int32_t counts[4] = {guide->iRewardItemCount1, guide->iRewardItemCount2, guide->iRewardItemCount3,
                               guide->iRewardItemCount4};
    const int32_t pictures[4] = {guide->iRewardItemPicture1, guide->iRewardItemPicture2, guide->iRewardItemPicture3,
                                 guide->iRewardItemPicture4};
    // The money, experience, title, renown and honour lines go into the first label only, above
    // its icon. The other three labels hold just their own item, and the icons are numbered from 1
    // to 4.
    for (int32_t i = 0; i < 4; ++i) {
        std::string icon;
        WriteRewardItemIcon(icon, items[i], counts[i], i + 1);
        std::string doc = GetRichMarkupOpen(1);
        if (i == 0)
            doc += rewards;
        doc += "<Paragraph>" + icon + "</Paragraph>" + GetRichMarkupClose(1);
        m_pRblReward[i]->AppendContent(doc);
        if (GetHUDRes())
            m_pPicReward[i]->SetBGStyle(GetHUDRes()->GetBGStyle(pictures[i]));
    }

    const char* checks[4] = {guide->szCheckDesc1, guide->szCheckDesc2, guide->szCheckDesc3, guide->szCheckDesc4};
    std::string lines;
    for (int32_t i = 0; i < 4; ++i) {
        // A live entry gives each check its own done count. Without one, a finished guide counts 1
        // for each check and any other guide counts 0.
        const int32_t done = entry ? int32_t(entry->stChecks[i].nDone) : (finished ? 1 : 0);
        WriteGoalLine(lines, 1, std::string(checks[i], strnlen(checks[i], 512)), 0, 0, 1, done, 0);
    }
    std::string checkDoc = GetRichMarkupOpen(1) + lines + GetRichMarkupClose(1);
    // Turns escaped angle brackets back into real ones across the whole document, so that tags
    // within the goal texts act as markup.
    ReplaceAll(checkDoc, "&lt;", "<");
    ReplaceAll(checkDoc, "&gt;", ">");
    m_pCheckPoint->AppendContent(checkDoc);

    const CHAR_DATA* data = g_pServerObjectMgr ? g_pServerObjectMgr->GetPlayerCharData() : nullptr;
    if (data && g_pSystemInfoSpec) {
        // The division by 1000 brings the server time to seconds, the unit of the 86400-second
        // days below.
        const int64_t now = int64_t(g_pSystemInfoSpec->GetServerTime() / 1000);
        // A guide for day 0 is dated as day 1. The date is today moved by the guide's day less the
        // day count: day 7 at count 5 gives now + 2 * 86400, two days ahead, and day 3 gives two
        // days back. The sums use 64 bits, so the products cannot overflow.
        const int64_t day = guide->iTriggerParam1 == 0 ? 1 : guide->iTriggerParam1;
        std::u16string date, text;
        FormatDateYMD(date, int32_t(now + day * 86400 - int64_t(m_nDayCount) * 86400));
        FormatW(text, GetHUDString("IDS_DLG_GUIDE_ONLINESURPRISE_ACTIVE_TIME").c_str(), date);
        m_pLblActiveTime->SetCaption(text);
    }
    // Comes last, because Fit measures the content that was just appended. It also puts both texts
    // back to the top.
    m_InfoScroller.Fit();
    m_CheckScroller.Fit();
}

// Sends the selected row's guide id without looking at its state; the test of whether a prize is
// due lies in ShowSelection, which enables the button.
void PanelGuideOnlineSurprise::Claim()
{
    CHUDLVItem* row = m_pListView ? m_pListView->GetSelectedRow() : nullptr;
    if (g_pGuideManage && row)
        g_pGuideManage->RequestGuideAction(row->GetData(), kSurpriseActionClaim, 0);
}

void PanelGuideOnlineSurprise::Refresh()
{
    if (m_pGetAward)
        m_pGetAward->Enable(false);
    // Opens on the first guide of the first list that is not empty: a prize to take comes before a
    // guide under way, then one without an entry, then a finished one.
    for (int32_t state : {0, 2, 3, 1, 4})
        if (!m_StateLists[state].empty()) {
            SelectGuide(m_StateLists[state].front());
            break;
        }
    // Reports as seen only entries whose action flag is still 0, so a flagged one is not sent
    // again. Lists 0 and 2 are enough for guides under way or waiting for their prize; those in
    // list 3 have no entry.
    if (g_pGuideManage)
        for (int32_t state : {0, 2})
            for (uint32_t guideId : m_StateLists[state]) {
                const GuideEntry* entry = g_pGuideManage->GetGuide(guideId);
                if (entry && SurpriseActionFlag(*entry) == 0)
                    g_pGuideManage->RequestGuideAction(guideId, kSurpriseActionSeen, 0);
            }
    UpdateHintButton();
}

void PanelGuideOnlineSurprise::UpdateHintButton()
{
    GuideHintRow::UpdateSurprise(m_nDayCount);
}

// The old selection, id and texts go before the type changes, or the Rebuild at the end would try
// to select a guide of the previous type. The button stays off until a selection turns it on.
void PanelGuideOnlineSurprise::SetGuideType(int32_t type)
{
    if (m_pListView)
        m_pListView->SetSelectedRow(nullptr);
    m_nChosenGuide = 0;
    ClearTexts();
    m_nGuideType = type;
    if (m_pGetAward) {
        m_pGetAward->SetCaption(GetHUDString("IDS_DLG_GUIDELEVEL_BTNGETPRIZE"));
        m_pGetAward->Enable(false);
    }
    Rebuild();
}

void PanelGuideOnlineSurprise::OnPanelHide()
{
    if (m_pListView)
        m_pListView->SetSelectedRow(nullptr);
    // Cleared along with the row, since a Rebuild while the panel is hidden would otherwise select
    // the guide again.
    m_nChosenGuide = 0;
    ClearTexts();
    CHUDPanel::OnPanelHide();
}

void PanelGuideOnlineSurprise::OnMouseWheel(CHUDMouseMessage* message)
{
    // The base class sees the message first. The check text is then tried before the info text,
    // and one turn of the wheel moves at most one of them.
    CHUDPanel::OnMouseWheel(message);
    if (!m_CheckScroller.OnWheel(message))
        m_InfoScroller.OnWheel(message);
}

uint32_t PanelGuideOnlineSurprise::OnGameEvent(uint32_t eventId, IMessageReader* reader)
{
    switch (eventId) {
    case INLMSG_S2C_GUIDE_CLEAR:
        ClearList();
        return 1;
    case INLMSG_S2C_GUIDE_UPDATE:
    case INLMSG_S2C_GUIDE_UPDATE_FINISH:
    case INLMSG_S2C_GUIDE_HISTORY_UPDATE:
        Rebuild();
        return 1;
    case INLMSG_GS2C_GUIDE_ONLINE_SURPRISE_CREATE_DAY:
        // Only the count changes here. The rows and state lists keep their grouping until the next
        // Rebuild, which reads the count again.
        if (g_pGuideManage)
            m_nDayCount = g_pGuideManage->GetCreateDays();
        return 1;
    case INLMSG_GUIDE_SHOW_LEVEL: {
        if (!reader)
            return 0;
        // The type comes before the guide id in the message, and a message for another type leaves
        // the panel as it is.
        const int32_t type = int32_t(reader->ReadBits(32));
        const uint32_t guideId = reader->ReadBits(32);
        if (type != kOnlineSurpriseType)
            return 1;
        // Has to come before SelectGuide below: it resets the chosen guide and rebuilds the rows,
        // so a selection made earlier would be lost, and the wanted row might not exist yet.
        SetGuideType(type);
        if (m_pListView && g_pDlgGuideSystem) {
            g_pDlgGuideSystem->Show(true);
            g_pDlgGuideSystem->OpenOnlineTab();
            Show(true);
        }
        SelectGuide(guideId);
        return 1;
    }
    case INLMSG_S2C_PLAYER_LOGOUT:
        return 1;
    default:
        return 0;
    }
}
