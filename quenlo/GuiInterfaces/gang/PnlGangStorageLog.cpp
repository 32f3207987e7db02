/*
 * Shows the history of the gang storage as text in one edit box. A record notice makes Fill fetch
 * the recent records of the chosen kind from g_pGangStorageDAO, and FormatRecord turns each of
 * them into text. A logout empties the box, so the next character does not see the old history.
 */
#include "PnlGangStorageLog.h"

#include <cstring>
#include <ctime>

#include <DataRecords.h>

#include "CharSelRecords.h"
#include "DataTemplate.h"
#include "Datalayer.h"
#include "GangStorageDAO.h"
#include "GuiTextFormats.h"
#include "HUDButton.h"
#include "HUDLabel.h"
#include "HUDMultilineEditBox.h"
#include "HUDStringTable.h"
#include "InlMsg.h"
#include "KyvCodePage.h"
#include "KyvFormat.h"
#include "SpecPointers.h"
#include "kyvwin.h"

namespace {

const uint32_t kLogEvents[] = {INLMSG_GANGSTOR_RECORD_NOTIFY, INLMSG_S2C_PLAYER_LOGOUT};
constexpr int32_t kLogCurrency = 3;

// The limit is the size of the source array, so a name that fills it without a terminating zero is
// not read past its end. A null text gives an empty string.
std::u16string LogText(const char* text, size_t limit)
{
    std::u16string wide;
    if (text)
        KyvUtf8ToWide(text, strnlen(text, limit), wide);
    return wide;
}

} // namespace

// Messages can arrive from here on, before OnInitPanel has run, which is why Fill and OnEvent
// check m_pEdt.
PnlGangStorageLog::PnlGangStorageLog(CHUDContainer* parent) : CHUDPanel(parent)
{
    Datalayer* events = Datalayer::GetInstance();
    for (uint32_t eventId : kLogEvents)
        events->Register(eventId, NewDatalayerCallback(this, &PnlGangStorageLog::OnEvent));
}

PnlGangStorageLog::~PnlGangStorageLog()
{
    if (Datalayer* events = Datalayer::FindInstance())
        for (uint32_t eventId : kLogEvents)
            events->Unregister(eventId, this);
}

int PnlGangStorageLog::OnInitPanel()
{
    auto find = [this](const char* name) { return FindChildByName(name); };
    m_pFrm = find("DlgGangStorage_Note_Frm");
    m_pBtnPageUp = dynamic_cast<CHUDButton*>(find("DlgGangStorage_Note_BtnPageUp"));
    m_pBtnPageDown = dynamic_cast<CHUDButton*>(find("DlgGangStorage_Note_BtnPageDown"));
    m_pFrmPageBG = find("DlgGangStorage_Note_FrmPageBG");
    m_pLblPage = dynamic_cast<CHUDLabel*>(find("DlgGangStorage_Note_LblPage"));
    CHUDMultilineEditBox* edit = dynamic_cast<CHUDMultilineEditBox*>(find("DlgGangStorage_Note_Edt1"));
    const struct {
        const CHUDWindow* window;
        const char* member;
        int line;
    } binds[] = {{m_pFrm, "m_pFrm", __LINE__},           {m_pBtnPageUp, "m_pBtnPageUp", __LINE__},
                 {m_pBtnPageDown, "m_pBtnPageDown", __LINE__}, {m_pFrmPageBG, "m_pFrmPageBG", __LINE__},
                 {m_pLblPage, "m_pLblPage", __LINE__},     {edit, "m_pEdt1", __LINE__}};
    for (const auto& bind : binds)
        if (!bind.window) {
            LogLoadControlFailed(bind.member, "PnlGangStorageLog.cpp", bind.line);
            return 0;
        }
    // Stored only after all controls have been found, so a failed binding does not set it and Fill
    // has no box to write to.
    m_pEdt = edit;
    return 1;
}

// Kinds 4 and 5 are money moved in and out, 6 and 7 are items. Any other kind, or a time that
// cannot be converted, gives an empty string and so adds nothing to the log.
std::u16string PnlGangStorageLog::FormatRecord(const GANG_STORE_OP_RECORD& record)
{
    const char* key = nullptr;
    bool money = false;
    switch (record.byKind) {
    case 4:
        key = "IDS_DLG_GANGSTORAGE_LOG_DEPOSITMONEY_FMT";
        money = true;
        break;
    case 5:
        key = "IDS_DLG_GANGSTORAGE_LOG_TAKEMONEY_FMT";
        money = true;
        break;
    case 6:
        key = "IDS_DLG_GANGSTORAGE_LOG_DEPOSITITEM_FMT";
        break;
    case 7:
        key = "IDS_DLG_GANGSTORAGE_LOG_TAKEITEM_FMT";
        break;
    default:
        return std::u16string();
    }
    std::tm local{};
    if (!win_localtime64(int64_t(record.nTime), &local))
        return std::u16string();
    std::u16string time;
    // tm_year counts from 1900 and tm_mon from 0, hence the two corrections. The numbers are not
    // padded, so five past nine reads 9:5:0.
    FormatW(time, u"%d-%d-%d %d:%d:%d", local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour,
            local.tm_min, local.tm_sec);
    const std::u16string name = LogText(record.szName, sizeof(record.szName));
    const std::u16string post = GetGangTitleName(record.nPost);
    std::u16string line;
    // Money texts take four values, the last being the formatted cost, while item texts take five,
    // ending with item name and count. The localised formats have to match these in number and
    // order.
    if (money) {
        FormatW(line, GetHUDString(key).c_str(), time, name, post,
                FormatCost(kLogCurrency, int64_t(record.nMoney), 0));
        return line;
    }
    // An item without a template still gets its line, only with an empty name.
    const ItemTemplate* item = g_pDataTemplate ? g_pDataTemplate->GetItemTemplate(record.nTemplateId) : nullptr;
    const std::u16string itemName = item ? LogText(item->szName, sizeof(item->szName)) : std::u16string();
    FormatW(line, GetHUDString(key).c_str(), time, name, post, itemName, int32_t(record.nCount));
    return line;
}

void PnlGangStorageLog::Fill()
{
    if (!m_pEdt)
        return;
    // The list stays empty without g_pGangStorageDAO or for an unknown kind, and the box is then
    // cleared instead of keeping old text.
    std::vector<const GANG_STORE_OP_RECORD*> records;
    if (g_pGangStorageDAO) {
        if (m_nKind == kItemLog)
            records = g_pGangStorageDAO->GetRecentRecordsFirstGroup();
        else if (m_nKind == kMoneyLog)
            records = g_pGangStorageDAO->GetRecentRecordsSecondGroup();
    }
    std::u16string text;
    // The texts are joined without a separator, so any line break has to come from the localised
    // formats.
    for (const GANG_STORE_OP_RECORD* record : records)
        if (record)
            text += FormatRecord(*record);
    m_pEdt->SetText(text);
}

uint32_t PnlGangStorageLog::OnEvent(uint32_t eventId, IMessageReader*)
{
    // Only two events are registered, so the other branch is the logout. The message itself is not
    // read, because Fill takes the records from g_pGangStorageDAO.
    if (eventId == INLMSG_GANGSTOR_RECORD_NOTIFY)
        Fill();
    else if (m_pEdt)
        m_pEdt->SetText(std::u16string());
    return 1;
}
