/*
 * Turns two kinds of web reply into a ranking tree and a list of places. The definitions reply
 * fills the tree and selects its first ranking; that choice, or a later one by the player, starts
 * the list fetch whose rows fill the list view. Replies are polled and parsed in the render step,
 * which therefore has to keep running while a fetch is open, even when the window is hidden. The
 * current rank id and period tie the steps together: a choice stores them first, and the fetch,
 * the description and the buttons then read them back through CurrentDefinition.
 */
#include "DlgRank.h"

#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <tinyxml.h>

#include "CharSelRecords.h"
#include "DataTemplate.h"
#include "Datalayer.h"
#include "DialogFactory.h"
#include "DlgGuideSystem.h"
#include "DlgPlayerHint.h"
#include "GuiTextFormats.h"
#include "HUDButton.h"
#include "HUDItem.h"
#include "HUDLVItem.h"
#include "HUDLabel.h"
#include "HUDListView.h"
#include "HUDMessage.h"
#include "HUDRadioButton.h"
#include "HUDRes.h"
#include "HUDRichLabel.h"
#include "HUDStringTable.h"
#include "HUDTree.h"
#include "HUDTreeItem.h"
#include "InlMsg.h"
#include "KyvCodePage.h"
#include "KyvFormat.h"
#include "RichTextMarkup.h"
#include "RouteFinder.h"
#include "SaleAgentSpec.h"
#include "ShellMessages.h"
#include "SpecPointers.h"
#include "XmlText.h"

namespace {

constexpr int32_t kRankEventClick = 107;
constexpr int32_t kRankEventRadio = 109;
constexpr int32_t kRankEventTree = 117;
constexpr int32_t kRankEventLink = 1006;
constexpr int32_t kRankKeyEscape = 27;
constexpr uint32_t kRankCellFormat = 0x808;
constexpr int32_t kRankValueCap = 99999999;

// One table serves both the constructor and the destructor, so an event added here is registered
// and unregistered alike; it also needs a case in OnGameEvent.
const uint32_t kRankEvents[] = {INLMSG_S2C_NOTIFY_URL, INLMSG_S2C_PLAYER_LOGOUT};

// The four tables below are indexed by DlgRank::Period, so their entries must stay in the order of
// that enum: index 2 is this week in each of them.
const char* const kRankPeriodRadios[RankDefinition::kPeriods] = {
    "DlgRank_RadToday",     "DlgRank_RadYesterday",  "DlgRank_RadThisWeek", "DlgRank_RadLastWeek",
    "DlgRank_RadThisMonth", "DlgRank_RadLastMonth", "DlgRank_RadTotalRank"};
const char* const kRankPeriodMembers[RankDefinition::kPeriods] = {
    "m_ui.m_pRadToday",     "m_ui.m_pRadYesterday",  "m_ui.m_pRadThisWeek", "m_ui.m_pRadLastWeek",
    "m_ui.m_pRadThisMonth", "m_ui.m_pRadLastMonth", "m_ui.m_pRadTotalRank"};
// Row attributes that hold the list query of each period. An absent one leaves an empty string,
// for which no fetch is started.
const char* const kRankQueryAttributes[RankDefinition::kPeriods] = {
    "today_rank", "yesterday_rank", "week_rank", "last_week_rank", "month_rank", "last_month_rank", "total_rank"};
const char* const kRankDescriptionAttributes[RankDefinition::kPeriods] = {
    "today_rank_desc", "yesterday_rank_desc", "week_rank_desc",      "last_week_rank_desc",
    "month_rank_desc", "last_month_rank_desc", "total_rank_desc"};

// What the operator's period descriptions may carry.
constexpr RichTagSet kRankDescriptionTags = RichTagBit(kRichTagString) | RichTagBit(kRichTagLink) |
                                            RichTagBit(kRichTagImage) | RichTagBit(kRichTagIcon) |
                                            RichTagBit(kRichTagSprite) | RichTagBit(kRichTagItem);

// An absent attribute becomes an empty string, because a std::string must not be built from a null
// pointer.
std::string RankText(const TiXmlElement& row, const char* name)
{
    const char* value = row.Attribute(name);
    return value ? std::string(value) : std::string();
}

// Null and text without a leading number both give 0; "12abc" gives 12.
int32_t RankInt(const char* text)
{
    return text ? int32_t(std::strtol(text, nullptr, 10)) : 0;
}

std::u16string RankWide(const std::string& utf8)
{
    std::u16string wide;
    KyvUtf8ToWide(utf8.data(), utf8.size(), wide);
    return wide;
}

// The returned element belongs to the document, so the caller must keep the document alive while
// it walks the rows. Null stands for a parse error as well as for a missing "query" element.
const TiXmlElement* RankQuery(TiXmlDocument& document, const std::string& xml)
{
    ParseXmlText(document, xml);
    if (document.Error())
        return nullptr;
    return document.FirstChildElement("query");
}

// The cast gives null both when no child has the name and when the child is of another type, so a
// bound slot is known to have the expected type. The member name and line go into the log to tell
// which control failed.
template <typename T>
bool RankBind(CHUDDialog* dialog, T*& slot, const char* name, const char* member, int line)
{
    slot = dynamic_cast<T*>(dialog->GetChildByName(name));
    if (!slot)
        LogLoadControlFailed(member, "DlgRank", line);
    return slot != nullptr;
}

// Without an agent spec or an address the base is empty, and the paths built on it start at their
// slash.
std::string RankServiceBase()
{
    const char* base = g_pSaleAgentSpec ? g_pSaleAgentSpec->GetUrlAddress() : nullptr;
    return base ? std::string(base) : std::string();
}

} // namespace

// Appends to both outputs and clears neither, so the caller empties them first. The group ids are
// indexes into the same groups vector and hold only as long as the two stay together.
bool DlgRank::ParseDefinitions(const std::string& xml, std::vector<std::unique_ptr<RankDefinition>>& out,
                               std::vector<std::string>& groups)
{
    TiXmlDocument document;
    const TiXmlElement* query = RankQuery(document, xml);
    if (!query)
        return false;
    for (const TiXmlElement* row = query->FirstChildElement("row"); row; row = row->NextSiblingElement("row")) {
        const char* rankId = row->Attribute("rank_id");
        const char* group = row->Attribute("rank_group");
        if (!rankId || !group)
            continue;
        auto definition = std::make_unique<RankDefinition>();
        definition->nRankId = RankInt(rankId);
        int32_t groupId = 0;
        // Looks the group name up among those already seen and adds it when the search runs off
        // the end. Rows with the groups A, B, A get the ids 0, 1, 0.
        while (groupId < int32_t(groups.size()) && groups[size_t(groupId)] != group)
            ++groupId;
        if (groupId == int32_t(groups.size()))
            groups.emplace_back(group);
        definition->nGroupId = groupId;
        definition->nRankType = RankInt(row->Attribute("rank_type"));
        definition->strName = RankText(*row, "rank_name");
        definition->strValueName = RankText(*row, "rank_val_name");
        definition->strInfo = RankText(*row, "rank_info");
        for (int32_t period = 0; period < RankDefinition::kPeriods; ++period) {
            definition->strQueries[period] = RankText(*row, kRankQueryAttributes[period]);
            // Only a description that is present gets the markup around it. An absent one stays
            // empty, which ShowDescription tests; wrapping it too would make that test fail.
            if (const char* description = row->Attribute(kRankDescriptionAttributes[period]))
                definition->strDescriptions[period] = GetRichMarkupOpen(1) + description + GetRichMarkupClose(1);
        }
        out.push_back(std::move(definition));
    }
    return true;
}

// Adding 0.5 before the floor rounds to the nearest whole number: "12345" becomes 123.45 and shows
// as 123, "12360" shows as 124. Null counts as 0.
std::string DlgRank::ScaleRankValue(const char* text)
{
    const int64_t raw = text ? int64_t(std::strtoll(text, nullptr, 10)) : 0;
    const float scaled = float(raw) * 0.01f;
    double rounded = std::floor(double(scaled) + 0.5);
    // The limit applies after the scaling: "20000000000" scales to about 200000000 and shows as
    // 99999999.
    if (rounded > double(kRankValueCap))
        rounded = double(kRankValueCap);
    char buffer[32];
    std::snprintf(buffer, sizeof(buffer), "%" PRId64, int64_t(rounded));
    return buffer;
}

bool DlgRank::ParseRows(const std::string& xml, bool hundredths, std::vector<std::unique_ptr<RankRow>>& out)
{
    TiXmlDocument document;
    const TiXmlElement* query = RankQuery(document, xml);
    if (!query)
        return false;
    for (const TiXmlElement* row = query->FirstChildElement("row"); row; row = row->NextSiblingElement("row")) {
        auto entry = std::make_unique<RankRow>();
        const char* charId = row->Attribute("char_oid");
        // "owner_oid" is read only when "char_oid" is absent; with neither, the id is 0.
        entry->nCharId = RankInt(charId ? charId : row->Attribute("owner_oid"));
        entry->strName = RankText(*row, "name");
        entry->nRaceId = RankInt(row->Attribute("race_id"));
        entry->strClanName = RankText(*row, "clan_name");
        // A row without a value keeps an empty cell. Passing the null on to ScaleRankValue would
        // show it as 0.
        if (const char* value = row->Attribute("rank_val"))
            entry->strValue = hundredths ? ScaleRankValue(value) : std::string(value);
        out.push_back(std::move(entry));
    }
    return true;
}

// The bounds are inclusive: place 1 has its own style, 2 to 10 share the next, 11 to 20 the third,
// and 21 onwards the last.
int32_t DlgRank::PlaceColourStyle(int32_t place)
{
    if (place <= 1)
        return 1242;
    if (place <= 10)
        return 1243;
    if (place <= 20)
        return 1244;
    return 1245;
}

// Events are registered before OnInitDialog has bound a control, so the methods an event reaches,
// such as ClearRows and EnablePeriods, test the control pointers first.
DlgRank::DlgRank() : CHUDDialog(nullptr, -1, HUD_RECT())
{
    ClaimWindowGlobal(g_pDlgRank, this);
    Datalayer* events = Datalayer::GetInstance();
    for (uint32_t eventId : kRankEvents)
        events->Register(eventId, NewDatalayerCallback(this, &DlgRank::OnGameEvent));
}

DlgRank::~DlgRank()
{
    // The workers end before anything they were started for goes.
    m_DefinitionsQuery.Stop();
    m_ListQuery.Stop();
    // The global is cleared only while it still names this window, so another window that has
    // taken it over keeps it.
    if (g_pDlgRank == this)
        g_pDlgRank = nullptr;
    // The callbacks hold this window's pointer and must not outlive it.
    if (Datalayer* events = Datalayer::FindInstance())
        for (uint32_t eventId : kRankEvents)
            events->Unregister(eventId, this);
}

// Handlers are attached only after every control is bound. One missing control ends the setup with
// 0, so the handlers below can use the controls without testing them.
int DlgRank::OnInitDialog()
{
    for (int32_t period = 0; period < RankDefinition::kPeriods; ++period) {
        if (!RankBind(this, m_ui.m_pRadPeriods[period], kRankPeriodRadios[period], kRankPeriodMembers[period],
                      __LINE__))
            return 0;
    }
    // The chain stops at the first control that fails, so only that one is logged.
    if (!RankBind(this, m_ui.m_pRblReward, "DlgRank_RblReward", "m_ui.m_pRblReward", __LINE__) ||
        !RankBind(this, m_ui.m_pBtnHelp, "DlgRank_BtnHelp", "m_ui.m_pBtnHelp", __LINE__) ||
        !RankBind(this, m_ui.m_pBtnClose, "DlgRank_BtnClose", "m_ui.m_pBtnClose", __LINE__) ||
        !RankBind(this, m_ui.m_pBtnGetReward, "DlgRank_BtnGetReward", "m_ui.m_pBtnGetReward", __LINE__) ||
        !RankBind(this, m_ui.m_pLstv, "DlgRank_Lstv", "m_ui.m_pLstv", __LINE__) ||
        !RankBind(this, m_ui.m_pTree, "DlgRank_Tree", "m_ui.m_pTree", __LINE__) ||
        !RankBind(this, m_ui.m_pLblDesc, "DlgRank_LblDesc", "m_ui.m_pLblDesc", __LINE__) ||
        !RankBind(this, m_ui.m_pBtnObserver, "DlgRank_LstvBtn", "m_ui.m_pBtnObserver", __LINE__))
        return 0;

    // The period is captured by value; a reference to the loop variable would dangle once the loop
    // is over.
    for (int32_t period = 0; period < RankDefinition::kPeriods; ++period)
        m_ui.m_pRadPeriods[period]->AddEventHandler(this, kRankEventRadio,
                                                    [this, period](CHUDMessage*) { OnPeriod(period); });
    // The cast is unchecked, so this event must carry a CHUDStringMessage. Its text is read as a
    // decimal number.
    m_ui.m_pRblReward->AddEventHandler(this, kRankEventLink, [](CHUDMessage* message) {
        const auto* link = static_cast<CHUDStringMessage*>(message);
        TrackFunctionNpc(uint32_t(std::strtoul(link->m_Text.c_str(), nullptr, 10)));
    });
    // The topic comes from the window's own "HelpID" property; without that property the button
    // does nothing.
    m_ui.m_pBtnHelp->AddEventHandler(this, kRankEventClick, [this](CHUDMessage*) {
        int32_t topic = 0;
        if (GetProperties().GetInt("HelpID", topic))
            ShowGuideBookHelp(topic);
    });
    m_ui.m_pBtnClose->AddEventHandler(this, kRankEventClick, [this](CHUDMessage*) { Show(false); });
    m_ui.m_pBtnGetReward->AddEventHandler(this, kRankEventClick, [this](CHUDMessage*) { OnGetReward(); });
    m_ui.m_pTree->AddEventHandler(this, kRankEventTree, [this](CHUDMessage* message) {
        OnTreeItem(static_cast<CHUDNotifyMessage*>(message)->GetObject<CHUDItem>(0));
    });
    // This button is only the pattern whose size and styles FillRows copies into each row's
    // button, so it stays hidden itself.
    m_ui.m_pBtnObserver->Show(false);
    // No ranking is chosen yet, so there is no period to pick; UpdatePeriodButtons turns on those
    // that a chosen ranking offers.
    EnablePeriods(false);
    return 1;
}

// Escape hides the window and does not reach the base class; other keys and a null message are
// passed on.
void DlgRank::OnKeyDown(CHUDKeyMessage* message)
{
    if (message && message->m_Key == kRankKeyEscape) {
        Show(false);
        message->m_pHandler = this;
        return;
    }
    CHUDDialog::OnKeyDown(message);
}

uint32_t DlgRank::OnGameEvent(uint32_t eventId, IMessageReader*)
{
    switch (eventId) {
    case INLMSG_S2C_NOTIFY_URL:
        RequestDefinitions();
        return 1;
    case INLMSG_S2C_PLAYER_LOGOUT:
        // With id 0 RequestList starts no fetch, so the list stays empty until another ranking is
        // chosen.
        m_nCurrentRankId = 0;
        EnablePeriods(false);
        // A fetch still running is for a choice that is gone.
        m_ListQuery.Stop();
        // The flag must go together with the fetch it describes. Left set, it would make
        // PollFetches drop the reply of the next fetch and ask for the same list again.
        m_bListStale = false;
        ClearRows();
        Show(false);
        return 1;
    default:
        return 0;
    }
}

// A notification that comes while the definitions are being fetched is ignored; the running fetch
// goes on.
void DlgRank::RequestDefinitions()
{
    if (m_DefinitionsQuery.IsRunning())
        return;
    // Groups and definitions are emptied together, since each definition's group id is an index
    // into the groups. Until the reply is parsed CurrentDefinition gives null, although the
    // current rank id is kept.
    m_Groups.clear();
    m_Definitions.clear();
    if (m_ui.m_pTree)
        m_ui.m_pTree->DeleteAllItems();
    m_DefinitionsQuery.Start(RankServiceBase() + "/charsortparam.php", kFetchTimeoutSeconds);
    // A fetch's reply is taken when it ends, the window shown or not.
    SetHiddenWork(m_DefinitionsQuery.IsRunning() || m_ListQuery.IsRunning());
}

// The row buttons carry character ids that OnViewButton looks up in m_Rows, so the rows and the
// view have to be emptied together.
void DlgRank::ClearRows()
{
    m_Rows.clear();
    if (m_ui.m_pLstv)
        m_ui.m_pLstv->DeleteAllItems(true);
}

void DlgRank::RequestList()
{
    // The old rows go at once, before it is known whether a fetch can start, so they never stand
    // under the new choice.
    ClearRows();
    if (m_nCurrentRankId == 0)
        return;
    if (m_ListQuery.IsRunning()) {
        // The player chose again: the running fetch is dropped when it ends.
        m_bListStale = true;
        return;
    }
    StartListFetch();
}

// Reads the choice at the moment of the call instead of taking it as a parameter. If the player
// picks A, then B and C while A is still being fetched, only A and C are requested.
void DlgRank::StartListFetch()
{
    const RankDefinition* definition = CurrentDefinition();
    if (!definition || m_nCurrentPeriod < 0 || m_nCurrentPeriod >= RankDefinition::kPeriods)
        return;
    const std::string& query = definition->strQueries[m_nCurrentPeriod];
    // A period without a query has no list: nothing is fetched and the view stays empty.
    if (query.empty())
        return;
    m_ListQuery.Start(RankServiceBase() + "/" + EncodeQuery(query), kFetchTimeoutSeconds);
    SetHiddenWork(m_DefinitionsQuery.IsRunning() || m_ListQuery.IsRunning());
}

// Each byte outside 0x21 to 0x7E becomes a percent sign and two hex digits: "a b" gives "a%20b".
// The percent sign itself and separators such as & and = pass unchanged, so a query that is
// already encoded is not encoded twice.
std::string DlgRank::EncodeQuery(const std::string& query)
{
    // The query comes from the reply: blanks, controls and non-ASCII bytes
    // cannot change the address it is sent to.
    static const char kHex[] = "0123456789ABCDEF";
    std::string encoded;
    // The loop variable is unsigned so that bytes from 0x80 up compare and shift as 128 to 255. As
    // negative values they would index outside the hex table.
    for (unsigned char c : query) {
        if (c <= 0x20 || c >= 0x7F) {
            encoded += '%';
            encoded += kHex[c >> 4];
            encoded += kHex[c & 15];
        } else {
            encoded += char(c);
        }
    }
    return encoded;
}

// The definitions come first on purpose: filling the tree selects a ranking, which either starts a
// list fetch or marks the running one stale, and the second half then sees that state in the same
// call.
void DlgRank::PollFetches()
{
    if (m_DefinitionsQuery.IsRunning()) {
        const CWebQueryThread::State ended = m_DefinitionsQuery.Poll();
        if (ended != CWebQueryThread::kRunning) {
            const std::string body = m_DefinitionsQuery.TakeResult();
            if (ended == CWebQueryThread::kSucceeded)
                ParseDefinitions(body, m_Definitions, m_Groups);
            // Runs after a failed fetch too; the definitions were emptied when it started, so the
            // tree is then rebuilt empty.
            FillTree();
        }
    }
    if (m_ListQuery.IsRunning()) {
        const CWebQueryThread::State ended = m_ListQuery.Poll();
        if (ended == CWebQueryThread::kRunning)
            return;
        const std::string body = m_ListQuery.TakeResult();
        // A stale reply is dropped even when it succeeded, since its rows belong to the earlier
        // choice. The flag is cleared before the new fetch starts, so that the new reply is
        // accepted.
        if (m_bListStale) {
            m_bListStale = false;
            ClearRows();
            StartListFetch();
            return;
        }
        // A failed fetch leaves the list empty and is not repeated here; another choice of ranking
        // or period fetches again.
        if (ended == CWebQueryThread::kSucceeded)
            TakeListReply(body);
    }
}

// The current definition decides how values are read. That fits the reply because PollFetches has
// already dropped replies for a choice the player has left.
void DlgRank::TakeListReply(const std::string& body)
{
    const RankDefinition* definition = CurrentDefinition();
    const bool hundredths = definition && definition->nRankType == kRankTypeHundredths;
    // The rows are parsed into a local vector first, so a reply that cannot be parsed adds nothing
    // to the list.
    std::vector<std::unique_ptr<RankRow>> rows;
    if (ParseRows(body, hundredths, rows))
        FillRows(rows);
}

void DlgRank::FillTree()
{
    if (!m_ui.m_pTree)
        return;
    m_ui.m_pTree->DeleteAllItems();
    std::vector<CHUDTreeItem*> groupItems;
    for (size_t group = 0; group < m_Groups.size(); ++group) {
        CHUDTreeItem* item = m_ui.m_pTree->InsertItem(RankWide(m_Groups[group]), int32_t(group));
        // Group items store the group index while the items below them store a rank id. The two
        // number ranges can overlap, so the data alone does not tell which kind an item is.
        if (item)
            item->SetData(uint32_t(group));
        // A null item is pushed as well, to keep the position in this vector equal to the group
        // id.
        groupItems.push_back(item);
    }
    for (const auto& definition : m_Definitions) {
        const size_t group = size_t(definition->nGroupId);
        if (group >= groupItems.size() || !groupItems[group])
            continue;
        CHUDTreeItem* parent = groupItems[group];
        // The insert position is the parent's present child count, so rankings stay in the order
        // of the reply.
        CHUDTreeItem* item =
            m_ui.m_pTree->InsertChildItem(parent, RankWide(definition->strName), m_ui.m_pTree->GetChildCount(parent));
        if (item)
            item->SetData(uint32_t(definition->nRankId));
    }
    m_ui.m_pTree->Relayout();
    // Opens the first ranking of the first group at today's period, which also starts its list
    // fetch.
    if (!groupItems.empty() && groupItems[0])
        if (CHUDTreeItem* first = m_ui.m_pTree->GetChildItem(groupItems[0], 0))
            SelectRank(first, kToday);
}

void DlgRank::FillRows(std::vector<std::unique_ptr<RankRow>>& rows)
{
    CHUDListView* list = m_ui.m_pLstv;
    if (!list)
        return;
    CHUDRes* res = GetHUDRes();
    CHUDButton* model = m_ui.m_pBtnObserver;
    for (auto& row : rows) {
        // The place is not in the reply: it follows from the row order. It is counted from the
        // rows already in the view, so rows added to a list of 20 start at 21.
        const int32_t place = list->GetRowCount() + 1;
        const HUDColorStyle* colour = res ? res->GetColorStyle(PlaceColourStyle(place)) : nullptr;
        auto cell = [&](int32_t column, const std::u16string& text) {
            CHUDLabel* label = list->CreateCellLabel(column, text, kRankCellFormat);
            if (label && colour)
                label->SetColorStyle(colour);
            // The label takes the full column width and only the height of its text.
            if (label)
                label->SetSize(HUD_SIZE(list->GetColumn(column).width, label->GetTextExtent().height));
            return label;
        };
        const int32_t rowId = place;
        // The first column also stores the character id as the item's data; the other cells join
        // the same row through the row id.
        list->InsertItem(rowId, 0, cell(0, RankWide(std::to_string(place))), 0, uint32_t(row->nCharId));
        auto* button = new CHUDButton(list->GetRowsWindow(), -1, HUD_RECT(0, 0, model->GetSize().width, model->GetSize().height));
        button->SetBGStyle(model->GetBGStyle());
        button->SetColorStyle(model->GetColorStyle());
        button->SetSplitStyle(model->GetSplitStyle());
        button->SetFontStyle(model->GetFontStyle());
        std::u16string caption;
        FormatW(caption, u"%s", GetHUDString("IDS_DLG_RANK_OBSERVER"));
        button->SetCaption(caption);
        // The button keeps its row's character id, and the handler reads it back on the click. A
        // reference to the row would not do, because the row is moved away at the end of this loop
        // step.
        button->SetWindowData(uint32_t(row->nCharId));
        button->AddEventHandler(this, kRankEventClick,
                                [this, button](CHUDMessage*) { OnViewButton(button->GetWindowData()); });
        list->InsertItem(rowId, 1, button, 0, 0);
        list->InsertItem(rowId, 2, cell(2, RankWide(row->strName)), 0, 0);
        list->InsertItem(rowId, 3, cell(3, GetProfessionName(row->nRaceId)), 0, 0);
        list->InsertItem(rowId, 4, cell(4, RankWide(row->strClanName)), 0, 0);
        list->InsertItem(rowId, 5, cell(5, RankWide(row->strValue)), 0, 0);
        // The row is moved last, after its fields have filled the cells. It is kept because
        // OnViewButton needs the name that goes with an id.
        m_Rows.push_back(std::move(row));
    }
    rows.clear();
}

// The pointer belongs to m_Definitions and is valid only until RequestDefinitions empties it, so
// callers look it up anew and do not store it. With duplicate ids the first one wins.
const RankDefinition* DlgRank::FindDefinition(int32_t rankId) const
{
    for (const auto& definition : m_Definitions)
        if (definition->nRankId == rankId)
            return definition.get();
    return nullptr;
}

void DlgRank::EnablePeriods(bool enable)
{
    for (CHUDRadioButton* radio : m_ui.m_pRadPeriods)
        if (radio)
            radio->Enable(enable);
}

void DlgRank::UpdatePeriodButtons()
{
    const RankDefinition* definition = CurrentDefinition();
    // Without a definition all periods are turned off; otherwise a period is on when its query is
    // longer than one character.
    for (int32_t period = 0; period < RankDefinition::kPeriods; ++period)
        if (m_ui.m_pRadPeriods[period])
            m_ui.m_pRadPeriods[period]->Enable(definition && definition->strQueries[period].size() > 1);
    if (definition && m_ui.m_pLstv)
        m_ui.m_pLstv->SetColumnCaption(5, RankWide(definition->strValueName));
}

// The item must be a ranking's, not a group's, since its data is taken as the rank id. The id and
// the period are stored before the three calls at the end, which read them.
void DlgRank::SelectRank(CHUDItem* item, int32_t period)
{
    if (!item || !m_ui.m_pTree)
        return;
    m_ui.m_pTree->SelectItem(item);
    m_nCurrentRankId = int32_t(item->GetData());
    m_nCurrentPeriod = period;
    // A period out of range checks no button, and StartListFetch then refuses it as well.
    if (period >= 0 && period < RankDefinition::kPeriods)
        m_ui.m_pRadPeriods[period]->SetCheck(1);
    RequestList();
    ShowDescription();
    UpdatePeriodButtons();
}

// Takes the first definition of the type, then finds its tree item by rank id, because definitions
// keep no link to their items. If none is found the window still opens, with the earlier choice.
void DlgRank::OpenAtRankType(int32_t rankType, int32_t period)
{
    for (const auto& definition : m_Definitions) {
        if (definition->nRankType != rankType)
            continue;
        CHUDTreeItem* found = nullptr;
        if (m_ui.m_pTree)
            for (int32_t g = 0; g < m_ui.m_pTree->GetItemCount() && !found; ++g) {
                CHUDTreeItem* group = m_ui.m_pTree->GetItem(g);
                for (int32_t c = 0; group && c < m_ui.m_pTree->GetChildCount(group) && !found; ++c) {
                    CHUDTreeItem* child = m_ui.m_pTree->GetChildItem(group, c);
                    if (child && int32_t(child->GetData()) == definition->nRankId)
                        found = child;
                }
            }
        if (found)
            SelectRank(found, period);
        // Only the first definition of the type is tried, even when its item was not found.
        break;
    }
    Show(true);
}

// The item is compared by pointer with the top-level items, as a group with index 3 and a ranking
// with id 3 carry the same data.
void DlgRank::OnTreeItem(CHUDItem* item)
{
    auto* treeItem = dynamic_cast<CHUDTreeItem*>(item);
    if (!treeItem || !m_ui.m_pTree)
        return;
    // A group item names a group, not a ranking.
    for (int32_t g = 0; g < m_ui.m_pTree->GetItemCount(); ++g)
        if (m_ui.m_pTree->GetItem(g) == treeItem)
            return;
    // A click on the ranking already chosen keeps its rows and its period and fetches nothing.
    if (int32_t(treeItem->GetData()) == m_nCurrentRankId)
        return;
    m_nCurrentRankId = int32_t(treeItem->GetData());
    // Another ranking starts at today's period again, because the period chosen before may have no
    // query in it.
    m_nCurrentPeriod = kToday;
    m_ui.m_pRadPeriods[kToday]->SetCheck(1);
    RequestList();
    ShowDescription();
    UpdatePeriodButtons();
}

// The ranking stays the same, so the period buttons and the value column's caption need no update.
void DlgRank::OnPeriod(int32_t period)
{
    m_nCurrentPeriod = period;
    RequestList();
    ShowDescription();
}

void DlgRank::ShowDescription()
{
    const RankDefinition* definition = CurrentDefinition();
    if (!definition)
        return;
    m_ui.m_pLblDesc->SetCaption(RankWide(definition->strInfo));
    // The box is emptied before the test below, so a period without a description does not show
    // the text of the previous one.
    m_ui.m_pRblReward->Clear();
    if (m_nCurrentPeriod >= 0 && m_nCurrentPeriod < RankDefinition::kPeriods &&
        !definition->strDescriptions[m_nCurrentPeriod].empty())
        m_ui.m_pRblReward->AppendContent(definition->strDescriptions[m_nCurrentPeriod], kRankDescriptionTags);
    // The button depends on both the ranking type and the period, so it has to be decided again
    // whenever either changes.
    m_ui.m_pBtnGetReward->Show(g_pDataTemplate &&
                               g_pDataTemplate->HasRankReward(definition->nRankType, m_nCurrentPeriod));
}

void DlgRank::OnGetReward()
{
    const RankDefinition* definition = CurrentDefinition();
    if (!definition)
        return;
    // The request names the ranking by its type, not its id, and sends the period as its number,
    // so the values of the Period enum are part of the message.
    CShellRequest(INLMSG_REQ_RANK_REWARD)
        .Bits(uint32_t(definition->nRankType), 32)
        .Bits(uint32_t(m_nCurrentPeriod), 32)
        .ToServer(0);
}

// The button carries only the id while the request needs a name, so the name is looked up in the
// kept rows.
void DlgRank::OnViewButton(uint32_t charId)
{
    for (const auto& row : m_Rows)
        if (uint32_t(row->nCharId) == charId)
            RequestViewPlayer(row->strName.c_str());
}

int DlgRank::Render(CHUDRenderMessage* message)
{
    // Polling comes before the drawing, so rows that arrived are already in the list when the base
    // class renders.
    PollFetches();
    // Set again after the poll, which may have ended a fetch or started the next one; the window
    // stops asking for hidden work once neither runs.
    SetHiddenWork(m_DefinitionsQuery.IsRunning() || m_ListQuery.IsRunning());
    return CHUDDialog::Render(message);
}
