/*
 * Lets the player pick a start time and an activity template and sends both to the server.
 * RequestReleaseList stores the character id, the times event fills one combo box, and the
 * template event fills the other and opens the window. Each combo item carries a 1-based position
 * as its data, with 0 for no choice: times index the list in g_pGangSpec, templates index
 * m_Offers. Confirm turns the two positions back into values. Heartbeats set a server clock that
 * Render moves on between them.
 */
#include "DlgGang_Dispatch.h"

#include <cstring>

#include "CharData.h"
#include "Datalayer.h"
#include "DialogFactory.h"
#include "DlgGang_Activity.h"
#include "GangMemberList.h"
#include "GangSpec.h"
#include "GuiTextFormats.h"
#include "HUDButton.h"
#include "HUDComboBox.h"
#include "HUDLabel.h"
#include "HUDListItem.h"
#include "HUDStringTable.h"
#include "HUDSystem.h"
#include "InlMsg.h"
#include "KyvFormat.h"
#include "ServerObjectMgr.h"
#include "ShellMessages.h"
#include "SpecPointers.h"
#include "SystemInfoSpec.h"
#include "SystemMessage.h"
#include "iltmessage.h"

namespace {

constexpr int32_t kDispatchEventClick = 107;
constexpr int32_t kDispatchEventSelect = 117;
constexpr uint32_t kDispatchTimePassed = 16430;
constexpr int32_t kDispatchSilver = 3;
constexpr size_t kDispatchNameLength = 63;

const uint32_t kDispatchEvents[] = {INLMSG_NOTIFY_GUILD_ACT_TIMES, INLMSG_NOTIFY_GUILD_ACT_TEMPLATE,
                                    INLMSG_S2C_PLAYER_LOGOUT, INLMSG_NETLAGINFO};

// The item's data when it points into a list of 'size' entries (1-based),
// else 0.
uint32_t DispatchPosition(CHUDComboBox* combo, size_t size)
{
    // With three entries, data 3 gives 3, while data 4, left from a longer list, gives 0. Callers
    // can therefore subtract 1 from a nonzero result and index directly.
    CHUDListItem* item = combo ? combo->GetSelectedItem() : nullptr;
    const uint32_t position = item ? item->GetData() : 0;
    return position >= 1 && position <= size ? position : 0;
}

// Empties the combo box and puts a "none" item with data 0 at the top. The caller must pass a
// valid combo box and selects the returned item itself; the result is null if the insertion
// failed.
CHUDListItem* DispatchEmptyItem(CHUDComboBox* combo)
{
    combo->ResetContent();
    CHUDListItem* item = combo->InsertItem(GetHUDString("IDS_PNL_GANGACTIVITY_NULL"), 0);
    if (item)
        item->SetData(0);
    return item;
}

} // namespace

DlgGang_Dispatch::DlgGang_Dispatch(CHUDContainer* parent, int32_t id, const HUD_RECT& rect)
    : CHUDDialog(parent, id, rect)
{
    ClaimWindowGlobal(g_pDlgGangDispatch, this);
    // Registered here and not in OnInitDialog, so an event can arrive before the controls are
    // found. This is why the fill methods test their combo box first.
    Datalayer* events = Datalayer::GetInstance();
    for (uint32_t eventId : kDispatchEvents)
        events->Register(eventId, NewDatalayerCallback(this, &DlgGang_Dispatch::OnEvent));
}

DlgGang_Dispatch::~DlgGang_Dispatch()
{
    if (g_pDlgGangDispatch == this)
        g_pDlgGangDispatch = nullptr;
    if (Datalayer* events = Datalayer::FindInstance())
        for (uint32_t eventId : kDispatchEvents)
            events->Unregister(eventId, this);
}

int DlgGang_Dispatch::OnInitDialog()
{
    m_pCbxTime = dynamic_cast<CHUDComboBox*>(FindChildByName("DlgGang_Dispatch_CbxTime"));
    m_pCbxName = dynamic_cast<CHUDComboBox*>(FindChildByName("DlgGang_Dispatch_CbxName"));
    m_pLblExpend = dynamic_cast<CHUDLabel*>(FindChildByName("DlgGang_Dispatch_LblExpend"));
    m_pLblLevel = dynamic_cast<CHUDLabel*>(FindChildByName("DlgGang_Dispatch_LblLevel"));
    m_pLblCount = dynamic_cast<CHUDLabel*>(FindChildByName("DlgGang_Dispatch_LblCount"));
    m_pLbl3 = dynamic_cast<CHUDLabel*>(FindChildByName("DlgGang_Dispatch_Lbl3"));
    m_pBtnCheck = dynamic_cast<CHUDButton*>(FindChildByName("DlgGang_Dispatch_BtnCheck"));
    m_pBtnHelp = dynamic_cast<CHUDButton*>(FindChildByName("DlgGang_Dispatch_BtnHelp"));
    m_pBtnClose = dynamic_cast<CHUDButton*>(FindChildByName("DlgGang_Dispatch_BtnClose"));
    if (!m_pCbxTime || !m_pCbxName || !m_pLblExpend || !m_pLblLevel || !m_pLblCount || !m_pLbl3 || !m_pBtnCheck ||
        !m_pBtnHelp || !m_pBtnClose)
        return 0;
    // Until a server list arrives, each combo box holds one item with data 0, which Confirm treats
    // as no choice.
    for (CHUDComboBox* combo : {m_pCbxTime, m_pCbxName})
        if (CHUDListItem* item = combo->InsertItem(u"", 0))
            item->SetData(0);
    m_pCbxTime->AddEventHandler(this, kDispatchEventSelect, [this](CHUDMessage*) { OnTimeChosen(); });
    m_pCbxName->AddEventHandler(this, kDispatchEventSelect, [this](CHUDMessage*) { OnTemplateChosen(); });
    m_pBtnCheck->AddEventHandler(this, kDispatchEventClick, [this](CHUDMessage*) { Confirm(); });
    m_pBtnHelp->AddEventHandler(this, kDispatchEventClick, [this](CHUDMessage*) { gangwindows::ShowHelp(this); });
    m_pBtnClose->AddEventHandler(this, kDispatchEventClick, [this](CHUDMessage*) { Show(false); });
    return 1;
}

void DlgGang_Dispatch::ClearLabels()
{
    // The labels are null until OnInitDialog has found them, hence the test on each.
    for (CHUDLabel* label : {m_pLblExpend, m_pLblLevel, m_pLblCount})
        if (label)
            label->SetCaption(u"");
}

void DlgGang_Dispatch::OnHide()
{
    ClearLabels();
    CHUDDialog::OnHide();
}

int DlgGang_Dispatch::Render(CHUDRenderMessage* message)
{
    if (IsVisible() && GetHUDSystem()) {
        // m_nSeconds counts the steps already added since m_fClockBase. With base 100.0 and
        // m_nSeconds 2, a frame at 102.5 has 2.5 elapsed, so both counters rise by one, and the
        // next step waits until more than 3 seconds have elapsed. A frame adds one step at most,
        // so after a hidden spell the clock catches up over several frames.
        const float elapsed = GetHUDSystem()->GetTime() - m_fClockBase;
        if (elapsed > float(m_nSeconds)) {
            ++m_nSeconds;
            ++m_nServerTime;
        }
    }
    return CHUDDialog::Render(message);
}

void DlgGang_Dispatch::RequestReleaseList()
{
    const CHAR_DATA* own = g_pServerObjectMgr ? g_pServerObjectMgr->GetPlayerCharData() : nullptr;
    if (!own)
        return;
    // Kept for Confirm, which sends this id without looking up the character again.
    m_nCharId = own->GetCharId();
    CShellRequest(INLMSG_GACTIVITY_REQUEST_RELEASELIST).U32(m_nCharId).ToServer(0);
}

void DlgGang_Dispatch::FillTimes()
{
    if (!m_pCbxTime)
        return;
    CHUDListItem* first = DispatchEmptyItem(m_pCbxTime);
    // The system time is divided by 1000 to match the seconds in the list. Without the system info
    // it is 0, and no time is left out as past.
    const uint64_t now = g_pSystemInfoSpec ? g_pSystemInfoSpec->GetServerTime() / 1000 : 0;
    if (g_pGangSpec) {
        const std::vector<uint32_t>& times = g_pGangSpec->GetActivityTimes();
        for (size_t i = 0; i < times.size(); ++i) {
            if (uint64_t(times[i]) < now)
                continue;
            std::u16string text;
            FormatTimeHM(text, int32_t(times[i]));
            // The data is the position in the full list, not in the filtered combo box. With times
            // 100, 200, 300 and now at 150, the two items shown carry 2 and 3, so Confirm still
            // finds the right time.
            if (CHUDListItem* item = m_pCbxTime->InsertItem(text, m_pCbxTime->GetItemCount()))
                item->SetData(uint32_t(i + 1));
        }
    }
    if (first)
        m_pCbxTime->SelectItem(first);
}

void DlgGang_Dispatch::FillTemplates()
{
    if (!m_pCbxName)
        return;
    CHUDListItem* first = DispatchEmptyItem(m_pCbxName);
    m_Offers.clear();
    if (g_pGangSpec) {
        const auto& templates = g_pGangSpec->GetActivityTemplates();
        for (size_t i = 0; i < templates.size(); ++i) {
            Offer offer;
            offer.nId = templates[i].nTemplateId;
            // The length is bounded by the field size and by 63, so a name that fills its field
            // without a terminator is not read past its end.
            offer.strName.assign(templates[i].szName,
                                 strnlen(templates[i].szName, std::min(sizeof(templates[i].szName), kDispatchNameLength)));
            if (CHUDListItem* item = m_pCbxName->InsertItem(gangwindows::Wide(offer.strName), m_pCbxName->GetItemCount()))
                item->SetData(uint32_t(i + 1));
            // Added even when no combo item could be inserted, so that position i + 1 still
            // matches entry i of m_Offers.
            m_Offers.push_back(std::move(offer));
        }
    }
    if (first)
        m_pCbxName->SelectItem(first);
    // The window opens here, once the template list has arrived, even if that list is empty.
    Show(true);
}

void DlgGang_Dispatch::OnTimeChosen()
{
    if (!g_pGangSpec)
        return;
    const std::vector<uint32_t>& times = g_pGangSpec->GetActivityTimes();
    const uint32_t position = DispatchPosition(m_pCbxTime, times.size());
    // Only warns: the selection stays as it is. The comparison uses the clock kept by heartbeats
    // and Render, not the system info used in FillTimes.
    if (position && times[position - 1] < m_nServerTime)
        CSystemMessage::GetInstance()->ShowById(kDispatchTimePassed);
}

void DlgGang_Dispatch::OnTemplateChosen()
{
    CHUDListItem* item = m_pCbxName ? m_pCbxName->GetSelectedItem() : nullptr;
    const uint32_t position = item ? item->GetData() : 0;
    // The "none" item carries 0 and so clears the cost, level and count labels.
    if (position == 0 || position > m_Offers.size()) {
        ClearLabels();
        return;
    }
    if (!g_pGangSpec)
        return;
    // The position belongs to m_Offers, a copy made when the combo box was filled. The details are
    // looked up by id, because the list in g_pGangSpec may have changed since; if the id is gone,
    // the labels stay as they are.
    const uint32_t wanted = m_Offers[position - 1].nId;
    for (const GuildActTemplateEntry& entry : g_pGangSpec->GetActivityTemplates()) {
        if (entry.nTemplateId != wanted)
            continue;
        std::u16string text;
        FormatW(text, u"%s", FormatCost(kDispatchSilver, int64_t(uint64_t(entry.nCost)), 0));
        m_pLblExpend->SetCaption(text);
        FormatW(text, GetHUDString("IDS_PNL_GANGACTIVITY_LEVEL").c_str(), int32_t(entry.nLevels[0]),
                int32_t(entry.nLevels[1]));
        m_pLblLevel->SetCaption(text);
        FormatW(text, GetHUDString("IDS_NUM_DIV_NUM").c_str(), int32_t(entry.nCounts[0]),
                int32_t(entry.nCounts[1]));
        m_pLblCount->SetCaption(text);
        return;
    }
}

void DlgGang_Dispatch::Confirm()
{
    if (!g_pGangSpec)
        return;
    const std::vector<uint32_t>& times = g_pGangSpec->GetActivityTimes();
    const uint32_t time = DispatchPosition(m_pCbxTime, times.size());
    const uint32_t offer = DispatchPosition(m_pCbxName, m_Offers.size());
    // Both choices are required. Otherwise nothing is sent and the window stays open.
    if (!time || !offer)
        return;
    // The words go out in a fixed order: character id, start time, template id.
    CShellRequest(INLMSG_MAKE_GUILD_ACT)
        .U32(m_nCharId)
        .U32(times[time - 1])
        .U32(m_Offers[offer - 1].nId)
        .ToServer(0);
    Show(false);
    if (g_pDlgGangActivity)
        g_pDlgGangActivity->Show(true);
}

uint32_t DlgGang_Dispatch::OnEvent(uint32_t eventId, IMessageReader* reader)
{
    switch (eventId) {
    case INLMSG_NOTIFY_GUILD_ACT_TIMES:
        FillTimes();
        return 1;
    case INLMSG_NOTIFY_GUILD_ACT_TEMPLATE:
        FillTemplates();
        return 1;
    case INLMSG_S2C_PLAYER_LOGOUT:
        Show(false);
        return 1;
    case INLMSG_NETLAGINFO:
        if (reader) {
            // The first word is skipped; the second is the server time in seconds.
            reader->ReadBits(32);
            m_nServerTime = reader->ReadBits(32);
        }
        // The step count and the clock base must restart together. If a count of 30 stayed with a
        // new base, Render would add nothing for the next 30 seconds.
        m_nSeconds = 0;
        m_fClockBase = GetHUDSystem() ? GetHUDSystem()->GetTime() : 0.0f;
        return 1;
    default:
        return 0;
    }
}
