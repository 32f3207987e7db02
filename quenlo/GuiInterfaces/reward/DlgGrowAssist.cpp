/*
 * Lists the guide topics that suit the player's race and level, and shows the chosen topic's texts
 * with tabs for its levels or labels. RebuildTopics fills the list, SelectTopic lays out the tabs
 * and ShowRecords writes the text. Race, level and topic are -1 while unset; OnShow fills them
 * from the character data and a logout resets them. Race and level have to be stored before
 * SelectTopic, which filters by them.
 */
#include "DlgGrowAssist.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>

#include "CharData.h"
#include "CharSelRecords.h"
#include "DataTemplate.h"
#include "Datalayer.h"
#include "DialogFactory.h"
#include "HUDButton.h"
#include "HUDFactoryMgr.h"
#include "HUDInterface.h"
#include "HUDLVItem.h"
#include "HUDLVWindow.h"
#include "HUDListView.h"
#include "HUDMessage.h"
#include "HUDPicture.h"
#include "HUDRadioButton.h"
#include "HUDRes.h"
#include "HUDRichLabel.h"
#include "HUDStringTable.h"
#include "InlMsg.h"
#include "KyvFormat.h"
#include "KyvText.h"
#include "PnlGrowAssistTab.h"
#include "RichTextBuilder.h"
#include "RichTextMarkup.h"
#include "RouteFinder.h"
#include "ServerObjectMgr.h"

namespace {

constexpr int32_t kGrowEventClick = 107;
constexpr int32_t kGrowEventSelect = 109;
constexpr int32_t kGrowEventLink = 1006;
constexpr int32_t kGrowKeyEscape = 27;
constexpr int32_t kGrowSplitChosen = 100169;
constexpr int32_t kGrowSplitPlain = 100166;
constexpr int32_t kGrowSeparatorImage = 1000425;
constexpr const char* kGrowSource = "DlgGrowAssist";
constexpr const char* kGrowNotifier = "DlgGrowAssist_MiniBtn";

const CHAR_DATA* GrowPlayerData()
{
    return g_pServerObjectMgr ? g_pServerObjectMgr->GetPlayerCharData() : nullptr;
}

std::vector<const GrowAssist*> GrowOpenRecords(int32_t race, int32_t level)
{
    std::vector<const GrowAssist*> open;
    if (g_pDataTemplate)
        for (const GrowAssist* record : g_pDataTemplate->GetGrowAssistList())
            if (GrowAssistOpen(*record, race, level))
                open.push_back(record);
    return open;
}

} // namespace

bool GrowAssistAdmitsRace(const GrowAssist& record, int32_t race)
{
    // nReqRace is a bit mask over races, with 0 admitting every race: 10 has bits 1 and 3 set and
    // admits races 1 and 3. The modulo keeps the shift below 32, also for the unset race -1, which
    // becomes 31.
    return record.nReqRace == 0 || (record.nReqRace >> (uint32_t(race) % 32) & 1) != 0;
}

bool GrowAssistApplies(const GrowAssist& record, int32_t race, int32_t level)
{
    // Both limits are inclusive and compared in 64 bits, so the unset level -1 stays negative.
    return GrowAssistAdmitsRace(record, race) && int64_t(record.nReqMinLv) <= level &&
           level <= int64_t(record.nReqMaxLv);
}

bool GrowAssistOpen(const GrowAssist& record, int32_t race, int32_t level)
{
    if (!GrowAssistAdmitsRace(record, race))
        return false;
    // Content type 0 closes again above the maximum level, other types stay open once the minimum
    // is reached. With limits 10 to 19 and level 25, a record of type 0 is closed and one of type
    // 1 is open.
    if (record.nContentType == 0)
        return GrowAssistApplies(record, race, level);
    return int64_t(record.nReqMinLv) <= level;
}

std::vector<const GrowAssist*> CollectTopicRecords(uint32_t topic, int32_t level, int32_t race)
{
    std::vector<const GrowAssist*> records;
    if (g_pDataTemplate)
        for (const GrowAssist* record : g_pDataTemplate->GetGrowAssistList())
            if (record->nTopicId == topic && GrowAssistApplies(*record, race, level))
                records.push_back(record);
    return records;
}

DlgGrowAssist::DlgGrowAssist() : CHUDDialog(nullptr, -1, HUD_RECT())
{
    ClaimWindowGlobal(g_pDlgGrowAssist, this);
    Datalayer* events = Datalayer::GetInstance();
    events->Register(INLMSG_S2C_PLAYER_LOGOUT, NewDatalayerCallback(this, &DlgGrowAssist::OnGameEvent));
    events->Register(kEventCharData, NewDatalayerCallback(this, &DlgGrowAssist::OnGameEvent));
}

DlgGrowAssist::~DlgGrowAssist()
{
    if (g_pDlgGrowAssist == this)
        g_pDlgGrowAssist = nullptr;
    if (Datalayer* events = Datalayer::FindInstance()) {
        events->Unregister(kEventCharData, this);
        events->Unregister(INLMSG_S2C_PLAYER_LOGOUT, this);
    }
}

int DlgGrowAssist::OnInitDialog()
{
    // The initialisers look up all the controls before the loop checks them; the first null is
    // logged and ends the initialisation.
    const struct {
        CHUDWindow* window;
        const char* member;
        int line;
    } binds[] = {
        {m_pLstv = dynamic_cast<CHUDListView*>(GetChildByName("DlgGrowAssist_Lstv")), "m_ui.m_pLstv", __LINE__},
        {m_pRbl = dynamic_cast<CHUDRichLabel*>(GetChildByName("DlgGrowAssist_Rbl")), "m_ui.m_pRbl", __LINE__},
        {m_pPicBtnCloseBG = dynamic_cast<CHUDPicture*>(GetChildByName("DlgGrowAssist_PicBtnCloseBG")),
         "m_ui.m_pPicBtnCloseBG", __LINE__},
        {m_pBtnClose = dynamic_cast<CHUDButton*>(GetChildByName("DlgGrowAssist_Btn")), "m_ui.m_pBtnClose", __LINE__},
        {m_pRBtnLv = dynamic_cast<CHUDRadioButton*>(GetChildByName("DlgGrowAssist_Rad")), "m_ui.m_pRBtnLv", __LINE__},
    };
    for (const auto& bind : binds)
        if (!bind.window) {
            LogLoadControlFailed(bind.member, kGrowSource, bind.line);
            return 0;
        }
    m_pRbl->AddEventHandler(this, kGrowEventLink, [](CHUDMessage* message) {
        auto* link = dynamic_cast<CHUDStringMessage*>(message);
        if (link && link->m_Value == 1)
            TrackFunctionNpc(uint32_t(std::strtoul(link->m_Text.c_str(), nullptr, 10)));
    });
    m_pBtnClose->AddEventHandler(this, kGrowEventClick, [this](CHUDMessage*) { Show(false); });
    const CHUDPropertyMap& properties = m_pRBtnLv->GetProperties();
    properties.GetInt("LSPH", m_nRowGap);
    properties.GetInt("LSPV", m_nLevelTabGap);
    properties.GetInt("TSPV", m_nLabelTabGap);
    // This button serves as a model: its rectangle, styles and group are copied to the tabs of
    // TakeTab, and its properties give their gaps.
    m_pRBtnLv->Show(false);
    return 1;
}

void DlgGrowAssist::OnKeyDown(CHUDKeyMessage* message)
{
    if (message && message->m_Key == kGrowKeyEscape) {
        Show(false);
        message->m_pHandler = this;
        return;
    }
    CHUDContainer::OnKeyDown(message);
}

PnlGrowAssistTab* DlgGrowAssist::GetTopicRow(int32_t topic) const
{
    CHUDLVItem* cell = m_pLstv ? m_pLstv->FindItem(0, uint32_t(topic)) : nullptr;
    return cell ? dynamic_cast<PnlGrowAssistTab*>(cell->GetWindow()) : nullptr;
}

int32_t DlgGrowAssist::GetTopicRowCount() const
{
    return m_pLstv ? m_pLstv->GetRowCount() : 0;
}

int32_t DlgGrowAssist::RebuildTopics(int32_t level, int32_t race)
{
    if (!m_pLstv)
        return -1;
    // The new marks live only in the row panels, so they are collected before the rows are deleted
    // and put back on the new panels of the same topics.
    std::set<uint32_t> marked;
    for (int32_t row = 0; row < m_pLstv->GetRowCount(); ++row) {
        CHUDLVItem* cell = m_pLstv->GetItemAt(row, 0);
        auto* tab = cell ? dynamic_cast<PnlGrowAssistTab*>(cell->GetWindow()) : nullptr;
        if (tab && tab->GetNewPicture()->IsVisible())
            marked.insert(cell->GetData());
    }
    m_pLstv->DeleteAllItems(true);
    std::vector<uint32_t> topics;
    // Only the last topic is compared, so the records of a topic must stand together in the list:
    // 1, 1, 2 gives rows 1 and 2, while 1, 2, 1 would give topic 1 two rows.
    if (g_pDataTemplate)
        for (const GrowAssist* record : g_pDataTemplate->GetGrowAssistList())
            if (GrowAssistApplies(*record, race, level) && (topics.empty() || topics.back() != record->nTopicId))
                topics.push_back(record->nTopicId);
    CHUDLVWindow* area = m_pLstv->GetRowsWindow();
    CHUDInterface* root = CHUDInterface::GetInstance();
    for (uint32_t topic : topics) {
        auto* tab = new PnlGrowAssistTab(area);
        if (!GetFactoryMgr()->LoadPanelLayout(tab, "DlgGrowAssist_Theme.xml")) {
            area->DeleteChild(tab);
            continue;
        }
        tab->AddEventHandler(root->GetEventSink(), 105, [root](CHUDMessage* m) { root->OnPanelShown(m); });
        tab->AddEventHandler(root->GetEventSink(), 106, [root](CHUDMessage* m) { root->OnPanelHidden(m); });
        std::string key;
        FormatA(key, "IDS_GROW_ASSIT_TYPE%02d", int32_t(topic));
        CHUDButton* open = tab->GetOpenButton();
        open->SetCaption(GetHUDString(key.c_str()));
        open->SetWindowName(key.c_str());
        open->GetProperties().SetBool("LGS", true);
        open->SetWindowData(topic);
        const int32_t chosen = int32_t(topic);
        open->AddEventHandler(this, kGrowEventClick, [this, chosen](CHUDMessage*) { SelectTopic(chosen); });
        tab->GetNewPicture()->Show(marked.count(topic) != 0);
        // The topic goes in as the cell's data, by which GetTopicRow and MarkSelectedTopic find
        // the row again.
        m_pLstv->InsertItem(m_nNextRowId++, 0, tab, 0, topic);
    }
    return topics.empty() ? -1 : int32_t(topics.front());
}

CHUDRadioButton* DlgGrowAssist::TakeTab(size_t index)
{
    // Tabs are made on demand and kept for later topics. A reused tab still has its old caption,
    // value, position and handler, so the caller has to set them all.
    while (m_TabPool.size() <= index) {
        auto* tab = new CHUDRadioButton(this, -1, m_pRBtnLv->GetRect());
        tab->SetSplitStyle(m_pRBtnLv->GetSplitStyle());
        tab->SetBGStyle(m_pRBtnLv->GetBGStyle());
        tab->SetColorStyle(m_pRBtnLv->GetColorStyle());
        tab->SetFontStyle(m_pRBtnLv->GetFontStyle());
        tab->SetGroup(m_pRBtnLv->GetGroup());
        tab->Show(false);
        m_TabPool.push_back(tab);
    }
    return m_TabPool[index];
}

void DlgGrowAssist::MarkSelectedTopic(int32_t topic)
{
    if (!m_pLstv)
        return;
    for (int32_t row = 0; row < m_pLstv->GetRowCount(); ++row) {
        CHUDLVItem* cell = m_pLstv->GetItemAt(row, 0);
        auto* tab = cell ? dynamic_cast<PnlGrowAssistTab*>(cell->GetWindow()) : nullptr;
        if (!tab)
            continue;
        // Topic -1, passed at logout, matches no ordinary topic and so takes the mark off every
        // row.
        const bool chosen = int32_t(cell->GetData()) == topic;
        tab->GetSelectPicture()->Show(chosen);
        if (GetHUDRes())
            tab->GetOpenButton()->SetSplitStyle(GetHUDRes()->GetSplitStyle(chosen ? kGrowSplitChosen : kGrowSplitPlain));
    }
}

void DlgGrowAssist::SelectLevelTab(int32_t topic, int32_t level)
{
    const GrowAssist* record =
        g_pDataTemplate && level >= 0 ? g_pDataTemplate->FindGrowAssist(uint32_t(topic), uint32_t(level)) : nullptr;
    if (!record || record->nContentType == 0)
        return;
    // The tab is matched by the record's minimum level: if a record from 20 to 29 is found for
    // level 25, the tab with value 20 is checked. Hidden tabs may still hold values of an earlier
    // topic.
    for (CHUDRadioButton* tab : m_TabPool)
        if (tab->IsVisible() && tab->GetWindowData() == record->nReqMinLv) {
            tab->SetCheck(1);
            return;
        }
}

void DlgGrowAssist::ShowRecords(const std::vector<const GrowAssist*>& records)
{
    if (!m_pRbl)
        return;
    m_pRbl->Clear();
    std::string text;
    for (size_t i = 0; i < records.size(); ++i) {
        text += GetRichMarkupOpen(1);
        if (i > 0) {
            CRichTextBuilder separator;
            separator.AppendImageDefaultSize(kGrowSeparatorImage);
            text += separator.TakeParagraph();
        }
        // strnlen stops at the end of the field, so a text that fills it without a terminating
        // zero is not read past its end.
        text.append(records[i]->szGuideContent, strnlen(records[i]->szGuideContent, sizeof(records[i]->szGuideContent)));
        text += GetRichMarkupClose(1);
    }
    if (!text.empty())
        m_pRbl->AppendContent(text);
}

void DlgGrowAssist::OpenRecord(uint32_t uniqueId)
{
    const GrowAssist* record = g_pDataTemplate ? g_pDataTemplate->GetGrowAssist(uniqueId) : nullptr;
    if (!record)
        return;
    // Shown first, because OnShow may still have to fill race, level and the list that the steps
    // below use.
    Show(true);
    const int32_t topic = int32_t(record->nTopicId);
    const int32_t level = int32_t(record->nReqMinLv);
    SelectTopic(topic);
    // SelectTopic returns before storing the topic if no record suits the player's present level,
    // so topic and mark are set again here. The text is then written for the record's own minimum
    // level in place of the player's.
    m_nTopic = topic;
    MarkSelectedTopic(topic);
    SelectLevelTab(topic, level);
    ShowRecords(CollectTopicRecords(record->nTopicId, level, m_nRace));
}

void OpenGrowAssistRecord(uint32_t uniqueId)
{
    if (g_pDlgGrowAssist)
        g_pDlgGrowAssist->OpenRecord(uniqueId);
}

void DlgGrowAssist::ShowTabLevel(int32_t value)
{
    // The value is a tab's minimum level: tab 20 shows the topic's records whose range includes
    // 20, even for a player at 35.
    ShowRecords(CollectTopicRecords(uint32_t(m_nTopic), value, m_nRace));
}

void DlgGrowAssist::SelectTopic(int32_t topic)
{
    if (PnlGrowAssistTab* row = GetTopicRow(topic))
        row->GetNewPicture()->Show(false);
    // Every pooled tab is hidden before the records are looked up, so a topic without records
    // shows no tabs.
    for (CHUDRadioButton* tab : m_TabPool) {
        tab->Show(false);
        tab->SetCheck(0);
    }
    const std::vector<const GrowAssist*> records = CollectTopicRecords(uint32_t(topic), m_nLevel, m_nRace);
    if (records.empty())
        return;
    // The first record's type decides for the whole topic: types with both low bits set, such as 3
    // or 7, get label captions, while 1 or 2 get level captions and 0 gets no tabs.
    const uint32_t contentType = records.front()->nContentType;
    if (contentType != 0 && g_pDataTemplate) {
        const bool labels = (contentType & 3) == 3;
        const int32_t gap = labels ? m_nLabelTabGap : m_nLevelTabGap;
        const HUD_RECT& base = m_pRBtnLv->GetRect();
        size_t index = 0;
        for (const GrowAssist* record : g_pDataTemplate->GetGrowAssistList()) {
            // The maximum level is not tested, so passed levels keep their tabs. At level 25,
            // records starting at 10 and 20 get a tab and one starting at 30 does not.
            if (int32_t(record->nTopicId) != topic || !GrowAssistAdmitsRace(*record, m_nRace) ||
                int64_t(record->nReqMinLv) > m_nLevel)
                continue;
            CHUDRadioButton* tab = TakeTab(index);
            if (labels) {
                std::u16string caption;
                MultiByteToWide(std::string(record->szLabel, strnlen(record->szLabel, sizeof(record->szLabel))).c_str(),
                                caption, true);
                tab->SetCaption(caption);
            } else {
                std::u16string caption;
                FormatW(caption, GetHUDString("IDS_GROW_ASSIT_LEVEL_FMT").c_str(), int32_t(record->nReqMinLv));
                tab->SetCaption(caption);
            }
            tab->SetWindowData(record->nReqMinLv);
            // If kTabsPerRow were 4, index 5 would be column 1, row 1; with base x 10, width 60
            // and gap 5 its x would be 75.
            const int32_t column = int32_t(index % kTabsPerRow), row = int32_t(index / kTabsPerRow);
            tab->SetPos(HUD_POSITION(base.x + column * (base.width + gap), base.y + row * (base.height + m_nRowGap)));
            tab->Show(true);
            const int32_t value = int32_t(record->nReqMinLv);
            // A pooled tab may still hold the handler of its former record, which would otherwise
            // run as well on a selection.
            tab->RemoveEventHandler(kGrowEventSelect);
            tab->AddEventHandler(this, kGrowEventSelect, [this, value](CHUDMessage*) { ShowTabLevel(value); });
            ++index;
        }
    }
    ShowRecords(records);
    m_nTopic = topic;
    MarkSelectedTopic(topic);
    SelectLevelTab(topic, m_nLevel);
}

void DlgGrowAssist::OnShow()
{
    CHUDDialog::OnShow();
    if (m_nRace >= 0 && m_nLevel >= 0 && m_nTopic >= 0)
        return;
    const CHAR_DATA* data = GrowPlayerData();
    if (!data)
        return;
    m_nRace = int32_t(data->nRace);
    const int32_t level = int32_t(data->nLevel);
    const int32_t first = RebuildTopics(level, m_nRace);
    // Stored before SelectTopic, which reads it. With no topics, first is -1, SelectTopic finds no
    // records and m_nTopic stays unset, so the next OnShow tries again.
    m_nLevel = level;
    SelectTopic(first);
}

uint32_t DlgGrowAssist::OnGameEvent(uint32_t eventId, IMessageReader*)
{
    if (eventId == INLMSG_S2C_PLAYER_LOGOUT) {
        // With these unset, OnShow or the next character data event builds the list anew.
        m_nTopic = m_nLevel = m_nRace = -1;
        MarkSelectedTopic(-1);
        Show(false);
        ShowWorldDialog(kGrowNotifier, false);
        return 1;
    }
    if (eventId != kEventCharData)
        return 0;
    const CHAR_DATA* data = GrowPlayerData();
    if (!data)
        return 1;
    const int32_t level = int32_t(data->nLevel);
    if (level == m_nLevel)
        return 1;
    // Must come before m_nLevel is overwritten. Going from 29 to 30, a record with minimum 30 is
    // only in the second set and counts as gained.
    const std::vector<const GrowAssist*> before = GrowOpenRecords(m_nRace, m_nLevel);
    const std::vector<const GrowAssist*> after = GrowOpenRecords(m_nRace, level);
    std::vector<const GrowAssist*> gained;
    for (const GrowAssist* record : after)
        if (std::find(before.begin(), before.end(), record) == before.end())
            gained.push_back(record);
    m_nLevel = level;
    m_nRace = int32_t(data->nRace);
    const int32_t first = RebuildTopics(level, m_nRace);
    if (IsVisible()) {
        // A visible window stays on its topic while some record of it is open, or else moves to
        // the first.
        const bool kept = std::any_of(after.begin(), after.end(),
                                      [this](const GrowAssist* r) { return int32_t(r->nTopicId) == m_nTopic; });
        SelectTopic(kept ? m_nTopic : first);
    } else if (!gained.empty()) {
        ShowWorldDialog(kGrowNotifier, true);
        SelectTopic(int32_t(gained.front()->nTopicId));
    }
    // Done last, because RebuildTopics replaces the rows and SelectTopic clears its topic's mark.
    // The chosen topic itself gets no new mark.
    for (const GrowAssist* record : gained)
        if (int32_t(record->nTopicId) != m_nTopic)
            if (PnlGrowAssistTab* row = GetTopicRow(int32_t(record->nTopicId)))
                row->GetNewPicture()->Show(true);
    return 1;
}
