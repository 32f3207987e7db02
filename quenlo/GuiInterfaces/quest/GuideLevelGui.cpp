/*
 * Fills a list with the guides of one kind and shows the chosen one's text, check points and
 * prizes. Rebuild lists held guides first, then those still to come, then finished ones, and ends
 * in SelectGuide, which brings back the row of m_nCurrentGuide through ShowSelection. That member
 * links one rebuild to the next: the rows are thrown away, but the guide id survives until
 * ClearSelection. Server events arrive in OnGameEvent, which rebuilds the list or raises a prompt,
 * while ShowSelection and CollectPrize send requests back through g_pGuideManage.
 */
#include "GuideLevelGui.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "CharSelRecords.h"
#include "DataRecords.h"
#include "DataTemplate.h"
#include "Datalayer.h"
#include "DlgGuideSystem.h"
#include "GuideHintGui.h"
#include "GuideInfoGui.h"
#include "GuideManage.h"
#include "GuiTextFormats.h"
#include "HUDButton.h"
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
#include "KyvText.h"
#include "PanelGuideOnlineSurprise.h"
#include "QuestTextBuilder.h"
#include "RichTextMarkup.h"
#include "RouteFinder.h"
#include "SpecPointers.h"
#include "iltmessage.h"

namespace {

constexpr int32_t kLevelEventClick = 107;
constexpr int32_t kLevelEventSelect = 117;
constexpr int32_t kLevelEventLink = 1006;
constexpr int32_t kLevelBarWidth = 20;
constexpr int32_t kLevelBarStep = 5;
constexpr uint32_t kLevelTitleAlign = 136;
constexpr int32_t kLevelColourListed = 1204;
constexpr int32_t kLevelColourWaiting = 1205;
constexpr int32_t kLevelStyleActed = 2185;
constexpr int32_t kLevelStyleNotActed = 2186;
constexpr int32_t kLevelStylePrize = 2183;
constexpr int32_t kLevelStyleDone = 2184;
constexpr int32_t kLevelStyleNone = 2187;
constexpr uint8_t kLevelActionSeen = 1;
constexpr uint8_t kLevelActionClaim = 3;
constexpr const char* kLevelSource = "GuideLevelGui";

// The constructor registers and the destructor unregisters from this one table; an id added here
// also needs a case in OnGameEvent, which answers 0 for ids it does not know.
const uint32_t kLevelEvents[] = {INLMSG_S2C_GUIDE_CLEAR,          INLMSG_S2C_GUIDE_ADD,
                                 INLMSG_S2C_GUIDE_UPDATE,         INLMSG_S2C_GUIDE_UPDATE_FINISH,
                                 INLMSG_S2C_GUIDE_HISTORY_UPDATE, INLMSG_GUIDE_SHOW_LEVEL,
                                 INLMSG_S2C_GUIDE_NEW_FINISH};

// The entry's words after the completion state: the action flag, then the
// prize flag.
uint32_t LevelActionFlag(const GuideEntry& entry)
{
    return entry.nValueB;
}
uint32_t LevelPrizeFlag(const GuideEntry& entry)
{
    return entry.nValueC;
}
// A finished guide whose prize flag is still 0 has its prize waiting. Both the attention mark in
// Rebuild and the button in ShowSelection rest on this test.
bool LevelPrizeReady(const GuideEntry& entry)
{
    return LevelPrizeFlag(entry) == 0 && entry.nState == CGuideManage::kStateFinished;
}

const GuideTemplate* LevelTemplate(uint32_t guideId)
{
    return g_pDataTemplate ? g_pDataTemplate->GetGuideTemplate(guideId) : nullptr;
}

// strnlen stops at the field's size, so a record field filled to its last byte without a
// terminator is still read within its bounds.
std::string LevelText(const char* text, size_t size)
{
    return std::string(text, strnlen(text, size));
}

std::u16string LevelWide(const char* text, size_t size)
{
    std::u16string wide;
    MultiByteToWide(LevelText(text, size).c_str(), wide, true);
    return wide;
}

// The next 32-bit field; false for a payload too short to hold it.
bool ReadLevelField(IMessageReader* reader, uint32_t& value)
{
    // Size and Tell count bits. With a 64-bit payload the second read finds 64 < 32 + 32 false and
    // goes ahead; a third would fail and read nothing.
    if (!reader || reader->Size() < reader->Tell() + 32)
        return false;
    value = reader->ReadBits(32);
    return true;
}

bool LevelKindListed(int32_t kind)
{
    return kind == DlgGuideSystem::kGuideTeaching || kind == DlgGuideSystem::kGuideLevelAssistant ||
           kind == DlgGuideSystem::kGuideGrowthAssistant;
}

} // namespace

GuideLevelGui::GuideLevelGui(CHUDContainer* parent) : CHUDPanel(parent)
{
    Datalayer* events = Datalayer::GetInstance();
    for (uint32_t eventId : kLevelEvents)
        events->Register(eventId, NewDatalayerCallback(this, &GuideLevelGui::OnGameEvent));
}

GuideLevelGui::~GuideLevelGui()
{
    // FindInstance may give null, and then there is nothing left to unregister from.
    if (Datalayer* events = Datalayer::FindInstance())
        for (uint32_t eventId : kLevelEvents)
            events->Unregister(eventId, this);
}

bool GuideLevelGui::IsGuideComplete(uint32_t guideId)
{
    return g_pGuideManage && g_pGuideManage->GetGuideHistory().IsDone(guideId);
}

// A nonzero amount or id counts as a prize, the title only when above 0. Item counts are not
// looked at. ShowSelection uses the answer to choose the button's caption for a completed guide.
bool GuideLevelGui::HasPrize(const GuideTemplate& guide)
{
    return guide.iRewardGolden || guide.iRewardGoldenTicket || guide.iRewardSilver || guide.iRewardSilverTicket ||
           guide.iRewardExp || guide.iRewardHonor || guide.iRewardRenownId || guide.iRewardRenownValue ||
           guide.nRewardItemId1 || guide.nRewardItemId2 || guide.nRewardItemId3 || guide.nRewardItemId4 ||
           guide.iRewardTitle > 0;
}

int GuideLevelGui::OnInitPanel()
{
    // The initialisers do the binding themselves: each stores its cast result in m_ui and keeps
    // the member's name and line for the log. A control that is absent or of another type casts to
    // null; the first such entry is logged and initialisation fails before a handler is added. The
    // other members keep what they got, so after a failure some may be set and some null.
    const struct {
        CHUDWindow* window;
        const char* member;
        int line;
    } binds[] = {
        {m_ui.m_pTitle = dynamic_cast<CHUDLabel*>(GetChildByName("DlgGuide_Level_LblGuideName")), "m_ui.m_pTitle",
         __LINE__},
        {m_ui.m_pListView = dynamic_cast<CHUDListView*>(GetChildByName("DlgGuide_Level_LstvNew")),
         "m_ui.m_pListView", __LINE__},
        {m_ui.m_pInfo = dynamic_cast<CHUDRichLabel*>(GetChildByName("DlgGuide_Level_RblInfo")), "m_ui.m_pInfo",
         __LINE__},
        {m_ui.m_pGetAward = dynamic_cast<CHUDButton*>(GetChildByName("DlgGuide_Level_BtnGetPrize")),
         "m_ui.m_pGetAward", __LINE__},
        {m_ui.m_pCheckPoint = dynamic_cast<CHUDRichLabel*>(GetChildByName("DlgGuide_Level_RblCheck")),
         "m_ui.m_pCheckPoint", __LINE__},
        {m_ui.m_pAwardInfo = dynamic_cast<CHUDRichLabel*>(GetChildByName("DlgGuide_Level_RblPrizeInfo")),
         "m_ui.m_pAwardInfo", __LINE__},
    };
    for (const auto& bind : binds)
        if (!bind.window) {
            LogLoadControlFailed(bind.member, kLevelSource, bind.line);
            return 0;
        }
    m_ui.m_pListView->AddEventHandler(this, kLevelEventSelect, [this](CHUDMessage*) { ShowSelection(); });
    m_ui.m_pInfo->AddEventHandler(this, kLevelEventLink, [](CHUDMessage* message) {
        // The link text is read as a decimal number; text that does not start with one gives 0.
        if (auto* link = dynamic_cast<CHUDStringMessage*>(message))
            TrackFunctionNpc(uint32_t(std::strtoul(link->m_Text.c_str(), nullptr, 10)));
    });
    m_ui.m_pGetAward->AddEventHandler(this, kLevelEventClick, [this](CHUDMessage*) { CollectPrize(); });
    if (!m_InfoScroller.Create(this, m_ui.m_pInfo, kLevelBarWidth, kLevelBarStep) ||
        !m_AwardScroller.Create(this, m_ui.m_pAwardInfo, kLevelBarWidth, kLevelBarStep) ||
        !m_CheckScroller.Create(this, m_ui.m_pCheckPoint, kLevelBarWidth, kLevelBarStep))
        return 0;
    return 1;
}

void GuideLevelGui::ClearTexts()
{
    for (CHUDRichLabel* label : {m_ui.m_pInfo, m_ui.m_pCheckPoint, m_ui.m_pAwardInfo})
        if (label)
            label->Clear();
    if (m_ui.m_pTitle)
        m_ui.m_pTitle->SetCaption(std::u16string());
}

// Leaves m_nCurrentGuide alone, so that Rebuild can find the same guide among the new rows.
// ClearSelection is the method that forgets it.
void GuideLevelGui::ClearRows()
{
    if (m_ui.m_pListView)
        m_ui.m_pListView->DeleteAllItems(true);
    ClearTexts();
}

void GuideLevelGui::ClearSelection()
{
    m_nCurrentGuide = 0;
    if (m_ui.m_pListView)
        m_ui.m_pListView->SetSelectedRow(nullptr);
    ClearTexts();
}

// The selection goes first: with m_nCurrentGuide at 0, the SelectGuide call at the end of Rebuild
// does not look for the guide chosen under the previous kind. The prize button stays disabled
// until ShowSelection decides otherwise.
void GuideLevelGui::SetKind(int32_t kind)
{
    ClearSelection();
    m_nKind = kind;
    if (m_ui.m_pGetAward) {
        m_ui.m_pGetAward->SetCaption(GetHUDString("IDS_DLG_GUIDELEVEL_BTNGETPRIZE"));
        m_ui.m_pGetAward->Enable(false);
    }
    Rebuild();
}

void GuideLevelGui::OnPanelHide()
{
    ClearSelection();
    CHUDPanel::OnPanelHide();
}

void GuideLevelGui::AppendRow(const GuideTemplate& guide, int32_t colour, int32_t action, int32_t prize, int32_t done)
{
    if (!m_ui.m_pListView || m_ui.m_pListView->GetColumnCount() < 4)
        return;
    CHUDLabel* title = m_ui.m_pListView->CreateCellLabel(0, LevelWide(guide.szTitle, sizeof(guide.szTitle)),
                                                          kLevelTitleAlign);
    if (!title)
        return;
    if (GetHUDRes())
        title->SetColorStyle(GetHUDRes()->GetColorStyle(colour));
    // Row ids only grow and are not reset by ClearRows, so a rebuild does not reuse the ids of the
    // rows it removed. The guide id travels as the item data, which SelectGuide and ShowSelection
    // read back.
    const int32_t rowId = m_nNextRowId++;
    m_ui.m_pListView->InsertItem(rowId, 0, title, 0, guide.nGuideId);
    const int32_t styles[3] = {action, prize, done};
    for (int32_t column = 1; column <= 3; ++column)
        if (CHUDPicture* picture = m_ui.m_pListView->CreateCellPicture(styles[column - 1])) {
            picture->SetWindowData(uint32_t(styles[column - 1]));
            m_ui.m_pListView->InsertItem(rowId, column, picture, 0, guide.nGuideId);
        }
}

void GuideLevelGui::Rebuild()
{
    ClearRows();
    if (!g_pGuideManage)
        return;
    g_pGuideManage->SortGuides();
    // Marks are cleared for the three kinds and then set again from the entries, so the mark goes
    // out once no prize of that kind is waiting.
    if (g_pDlgGuideSystem)
        for (int32_t kind : {DlgGuideSystem::kGuideTeaching, DlgGuideSystem::kGuideLevelAssistant,
                             DlgGuideSystem::kGuideGrowthAssistant})
            g_pDlgGuideSystem->SetAttentionMark(kind, false);
    for (const GuideEntry& entry : g_pGuideManage->GetGuideList()) {
        const GuideTemplate* guide = LevelTemplate(entry.nGuideId);
        if (!guide)
            continue;
        // Stands ahead of the kind filter, so tabs other than the current one get their mark too.
        if (LevelKindListed(guide->iType) && LevelPrizeReady(entry) && g_pDlgGuideSystem)
            g_pDlgGuideSystem->SetAttentionMark(guide->iType, true);
        if (guide->iType != m_nKind || !PanelGuideOnlineSurprise::IsGuideForPlayer(*guide))
            continue;
        const uint32_t action = LevelActionFlag(entry);
        AppendRow(*guide, kLevelColourListed,
                  action == 1   ? kLevelStyleActed
                  : action == 0 ? kLevelStyleNotActed
                                : kLevelStyleNone,
                  LevelPrizeReady(entry) ? kLevelStylePrize : kLevelStyleNone,
                  entry.nState == CGuideManage::kStateFinished ? kLevelStyleDone : kLevelStyleNone);
    }
    if (g_pDataTemplate) {
        // Guides the player does not hold and has not finished. Without an entry they have no
        // flags to show, so the three pictures get the none style.
        for (const GuideTemplate* guide : g_pDataTemplate->GetGuideTemplateList())
            if (guide->iType == m_nKind && !g_pGuideManage->GetGuide(guide->nGuideId) &&
                PanelGuideOnlineSurprise::IsGuideForPlayer(*guide) && !IsGuideComplete(guide->nGuideId))
                AppendRow(*guide, kLevelColourWaiting, kLevelStyleNone, kLevelStyleNone, kLevelStyleNone);
        for (const GuideTemplate* guide : g_pDataTemplate->GetGuideTemplateList())
            if (guide->iType == m_nKind && IsGuideComplete(guide->nGuideId) &&
                PanelGuideOnlineSurprise::IsGuideForPlayer(*guide))
                AppendRow(*guide, kLevelColourListed, kLevelStyleActed, kLevelStyleNone, kLevelStyleDone);
    }
    // Restores the selection when the guide still has a row. This runs ShowSelection as well, so
    // such a rebuild also sends the seen action for the current guide.
    SelectGuide(m_nCurrentGuide);
}

void GuideLevelGui::SelectGuide(uint32_t guideId)
{
    if (!m_ui.m_pListView)
        return;
    const int32_t rows = m_ui.m_pListView->GetRowCount();
    // Sums the heights of the rows above the guide; this is the offset that would put its row at
    // the top of the view.
    int64_t top = 0;
    CHUDLVItem* found = nullptr;
    for (int32_t row = 0; row < rows; ++row) {
        CHUDLVItem* head = m_ui.m_pListView->GetItemAt(row, 0);
        if (!head)
            continue;
        if (head->GetData() == guideId) {
            found = head;
            break;
        }
        top += head->GetRowHeight();
    }
    if (!found)
        return;
    m_ui.m_pListView->SetSelectedRow(found);
    CHUDLVWindow* list = m_ui.m_pListView->GetRowsWindow();
    const int64_t content = list->GetContentSize().height;
    const int64_t view = list->GetRect().height;
    // Scroll positions are negative offsets. With content 1000 and view 300, a row at 500 scrolls
    // to -500; a row at 800 has only 200 left from its top to the end, so the list goes to 1000 -
    // 300 = 700, written as -700. Content that fits the view is not scrolled.
    if (content > view) {
        // Near the end the list stops at its last full page.
        const int64_t to = top > view && content - top < view ? content - view : top;
        m_ui.m_pListView->SetScrollPos(HUD_POSITION(0, int32_t(-to)));
    }
    ShowSelection();
}

void GuideLevelGui::HideScrollers()
{
    m_InfoScroller.Hide();
    m_AwardScroller.Hide();
    m_CheckScroller.Hide();
}

// Runs when the list reports a selection and at the end of SelectGuide. It needs the controls that
// OnInitPanel binds, since apart from the list it uses them without a test.
void GuideLevelGui::ShowSelection()
{
    CHUDLVItem* row = m_ui.m_pListView ? m_ui.m_pListView->GetSelectedRow() : nullptr;
    if (!row) {
        HideScrollers();
        return;
    }
    const uint32_t guideId = row->GetData();
    m_nCurrentGuide = guideId;
    const GuideTemplate* guide = LevelTemplate(guideId);
    if (!guide) {
        HideScrollers();
        return;
    }
    const GuideEntry* entry = g_pGuideManage ? g_pGuideManage->GetGuide(guideId) : nullptr;
    // The caption is reset first, since the previous guide may have left the collected caption on
    // the button.
    m_ui.m_pGetAward->SetCaption(GetHUDString("IDS_DLG_GUIDELEVEL_BTNGETPRIZE"));
    if (entry && LevelPrizeReady(*entry)) {
        m_ui.m_pGetAward->Enable(true);
    } else {
        m_ui.m_pGetAward->Enable(false);
        if (IsGuideComplete(guideId) && HasPrize(*guide))
            m_ui.m_pGetAward->SetCaption(GetHUDString("IDS_DLG_GUIDELEVEL_BTNGETPRIZED"));
    }
    // The old guide's text is cleared before the new one is appended. The title is set afterwards
    // because ClearTexts empties it too.
    ClearTexts();
    m_ui.m_pTitle->SetCaption(LevelWide(guide->szTitle, sizeof(guide->szTitle)));
    m_ui.m_pInfo->AppendContent(GetRichMarkupOpen(1) + LevelText(guide->szDesc, sizeof(guide->szDesc)) +
                                GetRichMarkupClose(1));
    WritePrizes(*guide);
    WriteChecks(*guide, entry);
    m_InfoScroller.Fit();
    m_AwardScroller.Fit();
    m_CheckScroller.Fit();
    if (g_pGuideManage) {
        // Showing a guide counts as seeing it: the seen action is sent and the guide leaves the
        // pending ones before the hint row is refreshed.
        g_pGuideManage->RequestGuideAction(guideId, kLevelActionSeen, 0);
        g_pGuideManage->RemovePendingGuide(guideId);
    }
    GuideHintRow::Update(false);
}

void GuideLevelGui::WritePrizes(const GuideTemplate& guide)
{
    std::string icons;
    const uint32_t items[4] = {guide.nRewardItemId1, guide.nRewardItemId2, guide.nRewardItemId3,
                               guide.nRewardItemId4};
    const int32_t counts[4] = {guide.iRewardItemCount1, guide.iRewardItemCount2, guide.iRewardItemCount3,
                               guide.iRewardItemCount4};
    for (int32_t i = 0; i < 4; ++i)
        WriteRewardItemIcon(icons, items[i], counts[i], i + 1);
    std::string doc = GetRichMarkupOpen(1) + "<Paragraph>" + icons + "</Paragraph>";
    const struct {
        int32_t amount;
        const char* key;
    } money[] = {{guide.iRewardGolden, "IDS_CURRENCY_GOLD"},
                 {guide.iRewardGoldenTicket, "IDS_CURRENCY_GOLDTICKET"},
                 {guide.iRewardSilver, "IDS_CURRENCY_SILVER"},
                 {guide.iRewardSilverTicket, "IDS_CURRENCY_SILVERTICKET"}};
    for (const auto& m : money)
        if (m.amount != 0)
            doc += "<Paragraph>" + MakeLabelValueText(GetHUDString(m.key), FormatMoney(m.amount, true, 0)) +
                   "</Paragraph>";
    WriteFormulaValueLine(doc, "IDS_DLG_MISSION_EXP", guide.iRewardExp, guide.iRewardFunc != 0);
    WriteTitleAwardLine(doc, guide.iRewardTitle);
    WriteRenownAwardLine(doc, guide.iRewardRenownId, guide.iRewardRenownValue);
    WriteAwardValueLine(doc, guide.iRewardHonor, GetHUDString("IDS_DLG_MISSION_HONOR"));
    m_ui.m_pAwardInfo->AppendContent(doc + GetRichMarkupClose(1));
}

void GuideLevelGui::WriteChecks(const GuideTemplate& guide, const GuideEntry* entry)
{
    const char* checks[4] = {guide.szCheckDesc1, guide.szCheckDesc2, guide.szCheckDesc3, guide.szCheckDesc4};
    const bool complete = IsGuideComplete(guide.nGuideId);
    std::string lines;
    for (int32_t i = 0; i < 4; ++i) {
        // A held guide shows the progress in its entry. Without one, the four checks are marked
        // done for a completed guide and open for one still to come.
        const int32_t state = entry ? int32_t(entry->stChecks[i].nDone) : (complete ? 1 : 0);
        // The size of the first field serves for the four, which holds only while they share one
        // length.
        WriteGoalLine(lines, 1, LevelText(checks[i], sizeof(guide.szCheckDesc1)), 0, 0, 1, state, 0);
    }
    std::string doc = GetRichMarkupOpen(1) + lines + GetRichMarkupClose(1);
    // Works on the assembled document, so escaped brackets inside the check texts reach the label
    // as real ones and can act as markup.
    ReplaceAll(doc, "&lt;", "<");
    ReplaceAll(doc, "&gt;", ">");
    m_ui.m_pCheckPoint->AppendContent(doc);
}

// Sends the claim and changes nothing on the page; the button is set anew the next time
// ShowSelection runs.
void GuideLevelGui::CollectPrize()
{
    CHUDLVItem* row = m_ui.m_pListView ? m_ui.m_pListView->GetSelectedRow() : nullptr;
    if (g_pGuideManage && row)
        g_pGuideManage->RequestGuideAction(row->GetData(), kLevelActionClaim, 0);
}

void GuideLevelGui::OnMouseWheel(CHUDMouseMessage* message)
{
    CHUDPanel::OnMouseWheel(message);
    // The scroller that accepts the message ends the chain: prizes are asked first, then checks,
    // then the description.
    if (!m_AwardScroller.OnWheel(message) && !m_CheckScroller.OnWheel(message))
        m_InfoScroller.OnWheel(message);
}

// Answers 1 for the ids it knows, even when the payload is too short to act on, and 0 for others.
uint32_t GuideLevelGui::OnGameEvent(uint32_t eventId, IMessageReader* reader)
{
    switch (eventId) {
    case INLMSG_S2C_GUIDE_CLEAR:
        ClearRows();
        return 1;
    case INLMSG_S2C_GUIDE_ADD: {
        uint32_t guideId = 0;
        if (!ReadLevelField(reader, guideId))
            return 1;
        const GuideTemplate* guide = LevelTemplate(guideId);
        if (guide && guide->iShowAccept) {
            GuidePromptList::GetInstance()->ShowGuidePrompt(guideId, GuidePromptList::kPromptNew);
            Rebuild();
        }
        return 1;
    }
    case INLMSG_S2C_GUIDE_NEW_FINISH: {
        uint32_t guideId = 0;
        if (!ReadLevelField(reader, guideId))
            return 1;
        const GuideTemplate* guide = LevelTemplate(guideId);
        if (guide && guide->iShowComplete)
            GuidePromptList::GetInstance()->ShowGuidePrompt(guideId, GuidePromptList::kPromptFinished);
        return 1;
    }
    case INLMSG_S2C_GUIDE_UPDATE:
    case INLMSG_S2C_GUIDE_HISTORY_UPDATE:
        Rebuild();
        return 1;
    case INLMSG_S2C_GUIDE_UPDATE_FINISH:
        Rebuild();
        GuideHintRow::Update(false);
        return 1;
    case INLMSG_GUIDE_SHOW_LEVEL: {
        uint32_t kind = 0;
        uint32_t guideId = 0;
        // The kind is read before the guide id; a message cut off after the kind changes nothing.
        if (!ReadLevelField(reader, kind) || !ReadLevelField(reader, guideId))
            return 1;
        // SetKind builds the rows of the kind and clears the selection, so SelectGuide has to come
        // after it, once the tab is open.
        SetKind(int32_t(kind));
        if (m_ui.m_pListView && g_pDlgGuideSystem) {
            g_pDlgGuideSystem->Show(true);
            switch (int32_t(kind)) {
            case DlgGuideSystem::kGuideLevelAssistant:
                g_pDlgGuideSystem->OpenLevelAssistantTab();
                break;
            case DlgGuideSystem::kGuideTeaching:
                g_pDlgGuideSystem->OpenTeachingTab();
                break;
            case DlgGuideSystem::kGuideGrowthAssistant:
                g_pDlgGuideSystem->OpenGrowthAssistantTab();
                break;
            default:
                break;
            }
            Show(true);
        }
        SelectGuide(guideId);
        return 1;
    }
    default:
        return 0;
    }
}
