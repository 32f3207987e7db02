/*
 * Lets the player turn game points into gold. The typed amount runs through ReadTypedNumber into
 * UpdatePreview, which shows the gold to gain and enables the charge button; Charge then checks
 * the gold cap, asks for confirmation and sends the request. The balance and the rate live in
 * g_pCurrencyManageSpec, and OnEvent redraws them when a notice arrives. Those notices are
 * registered in the constructor, before the controls are bound, so the methods they reach have to
 * cope with null controls.
 */
#include "DlgCurrencyCharge.h"

#include <string>

#include "CharSelRecords.h"
#include "CurrencyManageSpec.h"
#include "Datalayer.h"
#include "DialogFactory.h"
#include "DlgCurrencyExchange.h"
#include "DlgGuideSystem.h"
#include "GuiTextFormats.h"
#include "HUDBoxOwner.h"
#include "HUDButton.h"
#include "HUDEditBox.h"
#include "HUDLabel.h"
#include "HUDMessage.h"
#include "HUDMessageBox.h"
#include "HUDStringTable.h"
#include "InlMsg.h"
#include "KyvFormat.h"
#include "KyvText.h"
#include "PnlMallGoldTrade.h"
#include "ShellMessages.h"
#include "SpecPointers.h"
#include "SystemMessage.h"
#include "iltmessage.h"
#include "utlCommon.h"

namespace {

constexpr const char* kChargeSource = "GuiInterfaces\\DlgCurrencyCharge";
constexpr int32_t kChargeEventClick = 107;
constexpr int32_t kChargeEventChanged = 115;
constexpr int32_t kChargeKeyEscape = 27;
constexpr uint32_t kChargeConfirmPoints = 5144;
constexpr uint32_t kChargeConfirmMoney = 5133;

// The constructor and the destructor both walk this list, so each registration has its removal. An
// id added here also needs a case in OnEvent, or it is answered with 0.
const uint32_t kChargeEvents[] = {INLMSG_S2C_PLAYER_LOGIN,           INLMSG_S2C_PLAYER_LOGOUT,
                                  INLMSG_CURRENCY_NOTIFY,            INLMSG_CURRENCY_NOTIFY_GAME_POINT,
                                  INLMSG_CURRENCY_RATE_NOTIFY,       INLMSG_S2C_CURRENCY_ACTION_PROMPT,
                                  INLMSG_S2C_EXCHANGE_CONFIRM};

// The cast gives null both for a missing control and for one of another type, so either is logged
// and fails the init. The line is passed in by the caller so that the log points at the control's
// own entry rather than at this helper.
template <typename T>
bool ChargeBind(CHUDDialog* dialog, T*& member, const char* name, const char* memberName, int line)
{
    member = dynamic_cast<T*>(dialog->FindChildByName(name));
    if (!member)
        LogLoadControlFailed(memberName, kChargeSource, line);
    return member != nullptr;
}

// An amount in the system code page, as the system messages take it.
std::string ChargeMoneyText(int64_t amount)
{
    std::string text;
    WideToMultiByte(FormatMoney(amount, false, 0).c_str(), text, false);
    return text;
}

std::string ChargeCurrencyName(uint32_t currencyType)
{
    std::string text;
    WideToMultiByte(GetCurrencyName(int32_t(currencyType)).c_str(), text, false);
    return text;
}

} // namespace

// Takes the leading digits and stops at the first other character: "12a3" gives 12, and an empty
// text or a leading sign gives 0. The limit of 18 digits keeps the value at or below
// 999,999,999,999,999,999, which fits in int64_t, so the multiplication cannot overflow; further
// digits are ignored.
int64_t ReadTypedNumber(const std::u16string& text)
{
    int64_t value = 0;
    int digits = 0;
    for (char16_t c : text) {
        if (c < u'0' || c > u'9' || digits == 18)
            break;
        value = value * 10 + (c - u'0');
        ++digits;
    }
    return value;
}

DlgCurrencyCharge::DlgCurrencyCharge() : CHUDDialog(nullptr, -1, HUD_RECT())
{
    ClaimWindowGlobal(g_pDlgCurrencyCharge, this);
    EnableKeyInput(true);
    Datalayer* events = Datalayer::GetInstance();
    for (uint32_t eventId : kChargeEvents)
        events->Register(eventId, NewDatalayerCallback(this, &DlgCurrencyCharge::OnEvent));
}

DlgCurrencyCharge::~DlgCurrencyCharge()
{
    if (g_pDlgCurrencyCharge == this)
        g_pDlgCurrencyCharge = nullptr;
    // The callbacks hold this window, so they must be gone before it is. FindInstance is tested
    // because there may be no data layer left to unregister from.
    if (Datalayer* events = Datalayer::FindInstance())
        for (uint32_t eventId : kChargeEvents)
            events->Unregister(eventId, this);
}

int DlgCurrencyCharge::OnInitDialog()
{
    if (!ChargeBind(this, m_pBtnClose, "DlgCurrencyCharge_BtnClose", "m_pBtnClose", __LINE__) ||
        !ChargeBind(this, m_pBtnHelp, "DlgCurrencyCharge_BtnHelp", "m_pBtnHelp", __LINE__) ||
        !ChargeBind(this, m_pBtnCurrencyCenter, "DlgCurrencyCharge_BtnCurrencyCenter", "m_pBtnCurrencyCenter",
                    __LINE__) ||
        !ChargeBind(this, m_pBtnShowExchange, "DlgCurrencyCharge_BtnShowExchange", "m_pBtnShowExchange",
                    __LINE__) ||
        !ChargeBind(this, m_pLblRemainPoint, "DlgCurrencyCharge_LblRemainPoint", "m_pLblRemainPoint", __LINE__) ||
        !ChargeBind(this, m_pEdtRmb, "DlgCurrencyCharge_EdtRmb", "m_pEdtRmb", __LINE__) ||
        !ChargeBind(this, m_pBtnCharge, "DlgCurrencyCharge_BtnCharge", "m_pBtnCharge", __LINE__) ||
        !ChargeBind(this, m_pLblGainGold, "DlgCurrencyCharge_LblGainGold", "m_pLblGainGold", __LINE__) ||
        !ChargeBind(this, m_pLblGoldRate, "DlgCurrencyCharge_LblGoldRate", "m_pLblGoldRate", __LINE__) ||
        !ChargeBind(this, m_pBtnAccountCenter, "DlgCurrencyCharge_BtnAccountCenter", "m_pBtnAccountCenter",
                    __LINE__))
        return 0;
    m_pBtnClose->AddEventHandler(this, kChargeEventClick, [this](CHUDMessage*) { Show(false); });
    m_pBtnHelp->AddEventHandler(this, kChargeEventClick, [this](CHUDMessage*) { ShowHelp(); });
    m_pBtnCurrencyCenter->AddEventHandler(this, kChargeEventClick, [](CHUDMessage*) { OpenChargePage(); });
    m_pBtnAccountCenter->AddEventHandler(this, kChargeEventClick, [](CHUDMessage*) { OpenAccountCenterPage(); });
    m_pBtnShowExchange->AddEventHandler(this, kChargeEventClick, [this](CHUDMessage*) {
        Show(false);
        // The charge window is hidden first, so it closes even when there is no exchange window to
        // open.
        if (DlgCurrencyExchange* exchange = DlgCurrencyExchange::Instance())
            exchange->Show(true);
    });
    m_pBtnCharge->AddEventHandler(this, kChargeEventClick, [this](CHUDMessage*) { Charge(); });
    m_pEdtRmb->AddEventHandler(this, kChargeEventChanged, [this](CHUDMessage*) { UpdatePreview(); });
    // Set last, after every control and handler is in place: until then Show sends neither the
    // points query nor the window report.
    m_bBound = true;
    return 1;
}

void DlgCurrencyCharge::Show(bool show)
{
    // Taken before the base call, which may change the visibility or refuse to; comparing
    // afterwards tells a real change from a repeated call.
    const bool wasVisible = IsVisible();
    CHUDDialog::Show(show);
    // Only a change is asked and reported: a hidden window hidden again (its
    // layout's start, every login) or a refused show has nothing to report.
    if (!m_bBound || IsVisible() == wasVisible)
        return;
    // Each real opening asks for the points anew, since the balance may have changed while the
    // window was hidden.
    if (show)
        CShellRequest(INLMSG_CURRENCY_QUERY_GAME_POINT).ToServer();
    SendGUIControl(show ? 1 : 2, kGuiFlag);
}

void DlgCurrencyCharge::OnShow()
{
    CHUDDialog::OnShow();
    if (!m_pEdtRmb)
        return;
    // The caption stays blank until ShowRemainPoints fills it. m_nRemainPoints is not cleared, so
    // the preview below still works with the last known balance.
    m_pLblRemainPoint->SetCaption(std::u16string());
    m_pEdtRmb->SetText(std::u16string());
    SetFocusChild(m_pEdtRmb);
    m_pEdtRmb->SetFocus(true);
    m_pBtnCharge->Enable(false);
    UpdatePreview();
}

void DlgCurrencyCharge::OnKeyDown(CHUDKeyMessage* message)
{
    if (message && message->m_Key == kChargeKeyEscape) {
        message->m_pHandler = this;
        Show(false);
        return;
    }
    CHUDDialog::OnKeyDown(message);
}

int64_t DlgCurrencyCharge::GetTypedPoints() const
{
    return m_pEdtRmb ? ReadTypedNumber(m_pEdtRmb->GetText()) : 0;
}

void DlgCurrencyCharge::UpdatePreview()
{
    if (!m_pEdtRmb)
        return;
    const int64_t points = GetTypedPoints();
    // The whole balance may be spent, so equality passes. With 50 points left and a rate of 1000,
    // typing 20 shows 20000 and enables the button, while 51 shows the shortage text and disables
    // it. An empty field counts as 0 points: it shows a gain of 0 and leaves the button disabled.
    if (m_nRemainPoints >= points) {
        const int64_t rate = g_pCurrencyManageSpec ? g_pCurrencyManageSpec->GetChargeRate() : 0;
        m_pLblGainGold->SetCaption(FormatMoney(rate * points, false, 0));
        m_pBtnCharge->Enable(points != 0);
    } else {
        m_pLblGainGold->SetCaption(GetHUDString("IDS_DLG_CURRENCY_INSUFFICIENT_GAME_POINT"));
        m_pBtnCharge->Enable(false);
    }
}

// Brings the input back to its opening state after a refused charge, leaving the remaining points
// on display.
void DlgCurrencyCharge::ResetInput()
{
    m_pEdtRmb->SetText(std::u16string());
    SetFocusChild(m_pEdtRmb);
    m_pEdtRmb->SetFocus(true);
    m_pBtnCharge->Enable(false);
    UpdatePreview();
}

// The limit to the remaining points is kept by UpdatePreview through the button's state; this
// method tests for zero, the width of the request field and the gold cap.
void DlgCurrencyCharge::Charge()
{
    const int64_t points = GetTypedPoints();
    // The request carries the points in 32 bits.
    if (points == 0 || points > int64_t(UINT32_MAX) || !m_pEdtRmb || !g_pCurrencyManageSpec)
        return;
    const int64_t gold = int64_t(g_pCurrencyManageSpec->GetChargeRate()) * points;
    // The sum must stay below the cap: a player 100 short of kMoneyCap may gain 99, but a gain of
    // 100 is refused.
    if (int64_t(GetGoldAmount()) + gold >= kMoneyCap) {
        // The notice runs frames: the window may go meanwhile.
        CHUDBoxOwner owner(this);
        ShowGoldTradeError("IDS_DLG_MALL_GOLDTRADE_GOLD_OVERFLOW");
        if (owner.Exists())
            ResetInput();
        return;
    }
    std::u16string text;
    FormatW(text, GetHUDString("IDS_DLG_CURRENCY_CHARGE_CONFIRM").c_str(), FormatMoney(gold, false, 0).c_str());
    // What follows the answer uses locals only. Code added after this box that touches a member
    // needs the CHUDBoxOwner test used above.
    const int32_t answer = CHUDMessageBox::Show(text, GetHUDString("IDS_PLEASE_CONFIRM"),
                                                kHUDMessageBoxYes | kHUDMessageBoxNo);
    if (answer != kHUDMessageBoxYes)
        return;
    // Only the points are sent; the gold worked out here serves the cap test and the question.
    CShellRequest(INLMSG_CURRENCY_EXCHANGE_REQUEST)
        .U32(CCurrencyManageSpec::kGamePoints)
        .U32(CCurrencyManageSpec::kGold)
        .U32(uint32_t(points))
        .ToServer();
}

void DlgCurrencyCharge::ShowRate()
{
    if (!m_pLblGoldRate || !g_pCurrencyManageSpec)
        return;
    const char* key =
        UseCustomGoldRateFormat() ? "IDS_DLG_CURRENCY_CHARGE_RATE_FMT_NETBAR" : "IDS_DLG_CURRENCY_CHARGE_RATE_FMT_NORM";
    std::u16string text;
    FormatW(text, GetHUDString(key).c_str(), FormatMoney(g_pCurrencyManageSpec->GetChargeRate(), false, 1).c_str());
    m_pLblGoldRate->SetCaption(text);
}

void DlgCurrencyCharge::ShowRemainPoints()
{
    if (!m_pLblRemainPoint || !g_pCurrencyManageSpec)
        return;
    const uint64_t points = g_pCurrencyManageSpec->GetRemainPoints();
    // Clamped because the balance is compared as a signed number: a value above INT64_MAX would
    // turn negative and make UpdatePreview refuse every amount.
    m_nRemainPoints = points > uint64_t(INT64_MAX) ? INT64_MAX : int64_t(points);
    std::u16string text;
    FormatW(text, GetHUDString("IDS_REMAIN_POINT").c_str(), m_nRemainPoints);
    m_pLblRemainPoint->SetCaption(text);
    // The amount already typed may have become affordable, or stopped being so, with the new
    // balance.
    UpdatePreview();
}

void DlgCurrencyCharge::ShowExchangeConfirm(IMessageReader* reader)
{
    if (!reader)
        return;
    // The reads consume the message in sequence, so their order and widths are its layout: two
    // 16-bit currency types, then two 32-bit amounts.
    const uint32_t fromType = reader->ReadBits(16);
    const uint32_t toType = reader->ReadBits(16);
    const uint32_t fromAmount = reader->ReadBits(32);
    const uint32_t toAmount = reader->ReadBits(32);
    CSystemMessage* messages = CSystemMessage::GetInstance();
    if (!messages)
        return;
    const std::string fromName = ChargeCurrencyName(fromType);
    const std::string toName = ChargeCurrencyName(toType);
    const std::string toText = ChargeMoneyText(toAmount);
    // Points are passed as a plain number and other currencies as formatted money text. The first
    // argument thus differs in type between the two messages, so an id and its arguments have to
    // be changed together.
    if (fromType == CCurrencyManageSpec::kGamePoints)
        messages->ShowById(kChargeConfirmPoints, int32_t(fromAmount), fromName.c_str(), toText.c_str(),
                           toName.c_str());
    else
        messages->ShowById(kChargeConfirmMoney, ChargeMoneyText(fromAmount).c_str(), fromName.c_str(),
                           toText.c_str(), toName.c_str());
}

void DlgCurrencyCharge::ShowHelp()
{
    int32_t topic = 0;
    // Without a HelpID property on the window the help button does nothing.
    if (GetProperties().GetInt("HelpID", topic))
        ShowGuideBookHelp(topic);
}

uint32_t DlgCurrencyCharge::OnEvent(uint32_t eventId, IMessageReader* reader)
{
    switch (eventId) {
    case INLMSG_S2C_PLAYER_LOGIN: Show(false); break;
    // These notices change nothing in the window but still return 1, as handled.
    case INLMSG_S2C_PLAYER_LOGOUT:
    case INLMSG_CURRENCY_NOTIFY:
    case INLMSG_S2C_CURRENCY_ACTION_PROMPT: break;
    case INLMSG_CURRENCY_NOTIFY_GAME_POINT: ShowRemainPoints(); break;
    case INLMSG_CURRENCY_RATE_NOTIFY: ShowRate(); break;
    case INLMSG_S2C_EXCHANGE_CONFIRM: ShowExchangeConfirm(reader); break;
    default: return 0;
    }
    return 1;
}
