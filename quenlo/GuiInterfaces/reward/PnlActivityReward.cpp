/*
 * Runs the exchange with the server in which a character picks event rewards, holding one award at
 * a time. Showing the page sends a script query; ShowAwardList draws the list, and a clicked link
 * sends the selection back. INLMSG_AWARD_INFO is decoded into m_Award and drawn as rich text, each
 * item icon carrying the id group * 6 + position. ChooseIcon, MarkIcon and GetChoiceItem all take
 * that id, and Confirm turns the picks in m_Chosen into one bit mask per group. Confirm and
 * ReturnToList read m_nAwardId, so they send before they call Reset.
 */
#include "PnlActivityReward.h"

#include <algorithm>
#include <cstring>

#include "CharData.h"
#include "CharSelRecords.h"
#include "DataTemplate.h"
#include "Datalayer.h"
#include "DialogFactory.h"
#include "GuiTextFormats.h"
#include "HUDButton.h"
#include "HUDInputBox.h"
#include "HUDMessage.h"
#include "HUDRichLabel.h"
#include "HUDSlot.h"
#include "HUDStringTable.h"
#include "InlMsg.h"
#include "KyvFormat.h"
#include "KyvText.h"
#include "RichLabelElements.h"
#include "RichTextBuilder.h"
#include "RichTextMarkup.h"
#include "ServerObjectMgr.h"
#include "ShellMessages.h"
#include "iltmessage.h"

namespace {

constexpr int32_t kRewardEventClick = 107;
constexpr int32_t kRewardEventLink = 1006;
constexpr int32_t kRewardEventIcon = 1011;
constexpr uint32_t kRewardScriptKind = 5;
constexpr int32_t kRewardFontStyle = 10000;
constexpr uint32_t kRewardColour = 0xFFFFFFFFu;
constexpr int32_t kRewardIconType = 3;
constexpr int32_t kRewardInputFlags = 9;
constexpr const char* kRewardSource = "PnlActivityReward";

const uint32_t kRewardEvents[] = {INLMSG_AWARD_TOKEN_REQUEST, INLMSG_AWARD_INFO};

// Converts before escaping, since XmlEscape works on the byte string; the result can go straight
// into markup and must not be escaped a second time.
std::string RewardText(const char* key)
{
    std::string text;
    WStringToMultiByte(GetHUDString(key), text, true);
    XmlEscape(text);
    return text;
}

// One paragraph of a text in the page's style.
std::string RewardParagraph(const std::string& escapedText)
{
    CRichTextBuilder builder;
    builder.AppendString(escapedText.c_str(), kRewardColour, kRewardFontStyle);
    return builder.TakeParagraph();
}

} // namespace

ActivityAward ActivityAward::Decode(const uint8_t* bytes, size_t size)
{
    // A short record reads as zeros beyond its end.
    AwardInfoImage image;
    std::memset(&image, 0, sizeof(image));
    std::memcpy(&image, bytes, std::min(size, sizeof(image)));
    ActivityAward award;
    award.nTitleId = image.nTitleId;
    award.nMoney = image.nMoney;
    award.nMoneyType = image.nMoneyType;
    award.nChooseCount[0] = image.nChooseCount[0];
    award.nChooseCount[1] = image.nChooseCount[1];
    for (size_t group = 0; group < AwardInfoImage::kGroups; ++group)
        for (size_t position = 0; position < AwardInfoImage::kChoices; ++position) {
            const AwardItemImage& item = image.stChoices[group][position];
            ActivityAwardChoice& choice = award.choices[group][position];
            choice.nItemId = item.nItemId;
            choice.nCount = item.nCount;
            choice.bBound = item.byBound;
        }
    // The name is read within its own 256 bytes, terminated or not.
    award.strName.assign(image.szName, strnlen(image.szName, sizeof(image.szName)));
    return award;
}

PnlActivityReward::PnlActivityReward(CHUDContainer* parent) : CHUDPanel(parent)
{
    // The control pointers are still null here, so this call only sets the data fields;
    // OnInitPanel calls Reset again to hide the buttons and empty the label.
    Reset();
    ClaimWindowGlobal(g_pPnlActivityReward, this);
    // Events are registered before the controls are bound, so an award may arrive while they are
    // still null; ShowAward and MarkIcon check for that.
    Datalayer* events = Datalayer::GetInstance();
    for (uint32_t eventId : kRewardEvents)
        events->Register(eventId, NewDatalayerCallback(this, &PnlActivityReward::OnGameEvent));
}

PnlActivityReward::~PnlActivityReward()
{
    if (g_pPnlActivityReward == this)
        g_pPnlActivityReward = nullptr;
    if (Datalayer* events = Datalayer::FindInstance())
        for (uint32_t eventId : kRewardEvents)
            events->Unregister(eventId, this);
}

int PnlActivityReward::OnInitPanel()
{
    // The initialisers assign all three members while filling the table, so the loop below only
    // checks them; the first missing one is logged by name and line and fails the init.
    const struct {
        CHUDWindow* window;
        const char* member;
        int line;
    } binds[] = {
        {m_pRblList = dynamic_cast<CHUDRichLabel*>(GetChildByName("DlgGuide_ActivityReward_RblInfo")),
         "m_ui.m_pRblList", __LINE__},
        {m_pBtnConfirm = dynamic_cast<CHUDButton*>(GetChildByName("DlgGuide_ActivityReward_BtnConfirm")),
         "m_ui.m_pBtnConfirm", __LINE__},
        {m_pBtnReturnList = dynamic_cast<CHUDButton*>(GetChildByName("DlgGuide_ActivityReward_BtnReturnList")),
         "m_ui.m_pBtnReturnList", __LINE__},
    };
    for (const auto& bind : binds)
        if (!bind.window) {
            LogLoadControlFailed(bind.member, kRewardSource, bind.line);
            return 0;
        }
    m_pRblList->AddEventHandler(this, kRewardEventLink, [this](CHUDMessage* message) {
        if (auto* link = dynamic_cast<CHUDStringMessage*>(message))
            OnLinkClick(link->m_Text);
    });
    m_pRblList->AddEventHandler(this, kRewardEventIcon, [this](CHUDMessage* message) {
        if (auto* icon = dynamic_cast<CHUDTripleMessage*>(message))
            ChooseIcon(icon->m_Words[0]);
    });
    m_pBtnConfirm->AddEventHandler(this, kRewardEventClick, [this](CHUDMessage*) { Confirm(); });
    m_pBtnReturnList->AddEventHandler(this, kRewardEventClick, [this](CHUDMessage*) { ReturnToList(); });
    Reset();
    return 1;
}

void PnlActivityReward::Reset()
{
    m_bListMode = false;
    m_nAwardId = 0;
    m_Award = ActivityAward();
    m_Chosen[0].clear();
    m_Chosen[1].clear();
    if (m_pBtnConfirm)
        m_pBtnConfirm->Show(false);
    if (m_pBtnReturnList)
        m_pBtnReturnList->Show(false);
    if (m_pRblList)
        m_pRblList->Clear();
}

void PnlActivityReward::SendScriptQuery()
{
    const CHAR_DATA* data = g_pServerObjectMgr ? g_pServerObjectMgr->GetPlayerCharData() : nullptr;
    if (!data)
        return;
    CShellRequest(INLMSG_C2D_SCRIPT_QUERY).U32(data->nCharId).U32(kRewardScriptKind).ToServer(0);
}

void PnlActivityReward::SendTokenResponse(int32_t flag, const char* text)
{
    CShellRequest(INLMSG_AWARD_TOKEN_RESPONSE).U32(uint32_t(m_nAwardId)).U32(uint32_t(flag)).Text(text).ToServer(0);
}

void PnlActivityReward::OnPanelShow()
{
    Reset();
    SendScriptQuery();
}

void PnlActivityReward::OnPanelHide()
{
    SendTokenResponse(1, "");
}

void PnlActivityReward::ShowAwardList(const char* text)
{
    m_bListMode = true;
    if (!m_pRblList)
        return;
    m_pRblList->Clear();
    if (text)
        m_pRblList->AppendContent(text);
}

const ItemTemplate* PnlActivityReward::GetChoiceItem(int32_t choice)
{
    if (choice < 0 || choice >= 12 || !g_pDataTemplate)
        return nullptr;
    // Six choices to a group: choice 8 is group 1, position 2.
    const ActivityAwardChoice& entry = m_Award.choices[choice / 6][choice % 6];
    const ItemTemplate* item = g_pDataTemplate->GetItemTemplate(entry.nItemId);
    if (!item)
        return nullptr;
    // The bind type is changed on a copy, so the template held by the data tables stays as it is.
    // Each choice has its own copy: the returned pointer stays valid as long as the page, but the
    // next call for the same choice rewrites what it points to.
    m_ItemCopies[choice] = *item;
    if (entry.bBound)
        m_ItemCopies[choice].iBindType = 2;
    return &m_ItemCopies[choice];
}

void PnlActivityReward::ShowAward(int32_t awardId, const ActivityAward& award)
{
    // Stored first, because later icon clicks and item lookups work on m_Award, not on the drawn
    // text.
    m_nAwardId = awardId;
    m_Award = award;
    if (m_pBtnConfirm)
        m_pBtnConfirm->Show(true);
    if (m_pBtnReturnList)
        m_pBtnReturnList->Show(true);
    // Names are escaped before they are joined to RewardText, which is escaped already; a raw
    // ampersand or angle bracket in a name would break the markup of the whole document.
    std::string name = award.strName;
    XmlEscape(name);
    std::string doc = GetRichMarkupOpen(1);
    doc += RewardParagraph(RewardText("IDS_PNL_EVENT_REWARD_NAME") + name);
    doc += RewardParagraph(RewardText("IDS_PNL_EVENT_REWARD_H"));
    // The title line is left out for id 0 and also when the id has no template.
    const TitleTemplate* title =
        award.nTitleId != 0 && g_pDataTemplate ? g_pDataTemplate->GetTitleTemplate(award.nTitleId) : nullptr;
    if (title) {
        std::string titleName(title->szName, strnlen(title->szName, sizeof(title->szName)));
        XmlEscape(titleName);
        doc += RewardParagraph(RewardText("IDS_PNL_EVENT_REWARD_TITLE") + titleName);
    }
    if (award.nMoney != 0) {
        std::string money;
        WStringToMultiByte(FormatCost(award.nMoneyType, award.nMoney, 0), money, true);
        XmlEscape(money);
        doc += RewardParagraph(RewardText("IDS_PNL_EVENT_REWARD_MONEY") + money);
    }
    for (int32_t group = 0; group < 2; ++group) {
        // IsGroupEmpty looks at position 0 alone, so a group is drawn only if its first choice is
        // filled.
        if (award.IsGroupEmpty(group))
            continue;
        std::u16string count;
        FormatW(count, GetHUDString("IDS_PNL_EVENT_REWARD_COUNT").c_str(), award.nChooseCount[group]);
        std::string countText;
        WStringToMultiByte(count, countText, true);
        XmlEscape(countText);
        doc += RewardParagraph(countText);
        CRichTextBuilder icons;
        for (int32_t position = 0; position < 6; ++position) {
            const ActivityAwardChoice& choice = award.choices[group][position];
            // Empty positions are skipped but keep their number: if group 1 has items at positions
            // 0 and 3, the icons are 6 and 9, which ChooseIcon maps back to the same choices.
            if (choice.nItemId != 0)
                icons.AppendIcon(group * 6 + position, kRewardIconType, int32_t(choice.nItemId), choice.nCount);
        }
        doc += icons.TakeParagraph();
    }
    doc += GetRichMarkupClose(1);
    if (m_pRblList) {
        m_pRblList->Clear();
        m_pRblList->AppendContent(doc);
    }
}

void PnlActivityReward::MarkIcon(int32_t id, bool chosen)
{
    if (!m_pRblList)
        return;
    for (const CHUDRichLabelParagraph* paragraph : m_pRblList->GetParagraphs())
        for (CHUDRichLabelElement* element : paragraph->GetElements()) {
            // The kind has to be checked before the static_cast, which does no check of its own.
            if (element->GetKind() != kRichIcon)
                continue;
            CHUDSlot* slot = static_cast<CHUDRichLabelIcon*>(element)->GetSlot();
            if (slot && slot->GetID() == id)
                slot->SetSelected(chosen);
        }
}

void PnlActivityReward::ChooseIcon(int32_t n)
{
    if (!m_pRblList || n < 0 || n >= 12)
        return;
    const int32_t group = n / 6;
    std::vector<int32_t>& chosen = m_Chosen[group];
    if (chosen.empty() || chosen.back() != n % 6)
        chosen.push_back(n % 6);
    // One pick too many pushes out the oldest: with a count of 2, clicks on 0, 1 and 4 leave 1 and
    // 4. The casts keep the comparison signed; a negative count would otherwise turn into a huge
    // unsigned one.
    if (int64_t(chosen.size()) > int64_t(m_Award.nChooseCount[group])) {
        const int32_t oldest = chosen.front();
        chosen.erase(chosen.begin());
        MarkIcon(group * 6 + oldest, false);
    }
    // Marking comes last because the pick dropped above can be the same icon: with a count of 2,
    // clicks on 0, 1 and 0 again drop and unmark the front 0, and this call marks it once more.
    MarkIcon(n, true);
}

void PnlActivityReward::Confirm()
{
    uint32_t masks[2] = {};
    for (int32_t group = 0; group < 2; ++group)
        for (int32_t position : m_Chosen[group]) {
            // A position outside 0 to 5 stops the whole request before anything is sent. Otherwise
            // positions 1 and 4 give 2 + 16 = 18, and a group without picks gives 0.
            if (position < 0 || position >= 6)
                return;
            masks[group] |= 1u << position;
        }
    CShellRequest(INLMSG_AWARD_CONFIRM).U32(uint32_t(m_nAwardId)).U32(masks[0]).U32(masks[1]).ToServer(0);
    Reset();
    SendScriptQuery();
}

void PnlActivityReward::ReturnToList()
{
    SendTokenResponse(1, "");
    Reset();
    SendScriptQuery();
}

void PnlActivityReward::OnLinkClick(const std::string& text)
{
    if (m_bListMode)
        CShellRequest(INLMSG_C2D_RANK_REWARD_SELECT).U32(kRewardScriptKind).Text(text.c_str()).ToServer(1);
}

// Takes the id from the request rather than from m_nAwardId, so the award being shown keeps its
// own id.
void PnlActivityReward::AskToken(int32_t awardId)
{
    std::u16string token;
    const int32_t answer = CHUDInputBox::Show(token, GetHUDString("IDS_PNL_EVENT_REWARD_TOKEN"), std::u16string(),
                                              kRewardInputFlags, std::u16string(), -1);
    if (answer == 1) {
        std::string text;
        WStringToMultiByte(token, text, false);
        CShellRequest(INLMSG_AWARD_TOKEN_RESPONSE).U32(uint32_t(awardId)).U32(0).Text(text.c_str()).ToServer(0);
        // The token leaves no copy behind.
        std::fill(text.begin(), text.end(), '\0');
        std::fill(token.begin(), token.end(), u'\0');
    }
    CShellRequest(INLMSG_AWARD_TOKEN_RESPONSE).U32(uint32_t(awardId)).U32(1).Text("").ToServer(0);
}

uint32_t PnlActivityReward::OnGameEvent(uint32_t eventId, IMessageReader* reader)
{
    if (!reader)
        return 0;
    switch (eventId) {
    case INLMSG_AWARD_TOKEN_REQUEST: {
        const int32_t awardId = int32_t(reader->ReadBits(32));
        reader->ReadBits(32);
        AskToken(awardId);
        return 1;
    }
    case INLMSG_AWARD_INFO: {
        const int32_t awardId = int32_t(reader->ReadBits(32));
        uint8_t bytes[ActivityAward::kBytes] = {};
        // ReadData counts in bits, hence the factor 8. The buffer starts zeroed and goes to Decode
        // at full size, so bytes that were not written read as zero.
        reader->ReadData(bytes, ActivityAward::kBytes * 8);
        ShowAward(awardId, ActivityAward::Decode(bytes, sizeof(bytes)));
        return 1;
    }
    default:
        return 0;
    }
}
