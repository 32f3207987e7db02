#include "PnlPackageBottom.h"

#include "CurrencyManageSpec.h"
#include "Datalayer.h"
#include "DialogFactory.h"
#include "GuiTextFormats.h"
#include "HUDButton.h"
#include "HUDDialog.h"
#include "HUDRadioButton.h"
#include "HUDSlot.h"
#include "InlMsg.h"
#include "ShellMessages.h"
#include "ShellPlaceholders.h"
#include "SpecPointers.h"
#include "SystemMessage.h"
#include "WorldWindowPlaceholders.h"
#include "iltmessage.h"

namespace {

constexpr int32_t kEventClick = 107;
constexpr int32_t kEventRadioChange = 109;
constexpr uint32_t kTidyBag = 2;

const char* const kRemainNames[PnlPackageBottom::kCoinCount] = {
    "DlgPackage_PanelBottom_BtnRemainGold", "DlgPackage_PanelBottom_BtnRemainGoldTicket",
    "DlgPackage_PanelBottom_BtnRemainSilver", "DlgPackage_PanelBottom_BtnRemainSilverTicket"};
const char* const kUseNames[PnlPackageBottom::kCoinCount] = {
    "DlgPackage_PanelBottom_BtnUseGlod", "DlgPackage_PanelBottom_BtnUseGoldTicket",
    "DlgPackage_PanelBottom_BtnUseSilver", "DlgPackage_PanelBottom_BtnUseSilverTicket"};
const char* const kRadioNames[PnlPackageBottom::kCoinCount] = {
    "DlgPackage_PanelBottom_RadUseGold", "DlgPackage_PanelBottom_RadUseGoldTicket",
    "DlgPackage_PanelBottom_RadUseSilver", "DlgPackage_PanelBottom_RadUseSilverTicket"};

void ToggleWindow(CHUDWindow* window)
{
    if (window)
        window->Show(!window->IsVisible());
}

} // namespace

PnlPackageBottom::PnlPackageBottom(CHUDDialog* parent) : CHUDPanel(parent)
{
    Datalayer* events = Datalayer::GetInstance();
    events->Register(INLMSG_CURRENCY_NOTIFY, NewDatalayerCallback(this, &PnlPackageBottom::OnCurrency));
    events->Register(INLMSG_S2C_PLAYER_LOGOUT, NewDatalayerCallback(this, &PnlPackageBottom::OnPlayerLogout));
    events->Register(INLMSG_TIDY_ITEM_RESPONSE, NewDatalayerCallback(this, &PnlPackageBottom::OnTidyResponse));
}

PnlPackageBottom::~PnlPackageBottom()
{
    if (Datalayer* events = Datalayer::FindInstance())
        for (uint32_t eventId : {uint32_t(INLMSG_CURRENCY_NOTIFY), uint32_t(INLMSG_S2C_PLAYER_LOGOUT),
                                 uint32_t(INLMSG_TIDY_ITEM_RESPONSE)})
            events->Unregister(eventId, this);
}

int PnlPackageBottom::OnInitPanel()
{
    for (int32_t coin = 0; coin < kCoinCount; ++coin) {
        m_pRemain[size_t(coin)] = dynamic_cast<CHUDButton*>(FindChildByName(kRemainNames[coin]));
        if (!m_pRemain[size_t(coin)])
            return 0;
    }
    for (int32_t coin = 0; coin < kCoinCount; ++coin) {
        m_pUse[size_t(coin)] = dynamic_cast<CHUDButton*>(FindChildByName(kUseNames[coin]));
        if (!m_pUse[size_t(coin)])
            return 0;
    }
    for (int32_t coin = 0; coin < kCoinCount; ++coin) {
        m_pRadio[size_t(coin)] = dynamic_cast<CHUDRadioButton*>(FindChildByName(kRadioNames[coin]));
        if (!m_pRadio[size_t(coin)])
            return 0;
    }
    m_pBtnCharge = dynamic_cast<CHUDButton*>(FindChildByName("DlgPackage_PanelBottom_BtnCharge"));
    m_pBtnExchange = dynamic_cast<CHUDButton*>(FindChildByName("DlgPackage_PanelBottom_BtnExchange"));
    m_pBtnTidy = dynamic_cast<CHUDButton*>(FindChildByName("DlgPackage_PanelBottom_BtnTidy"));
    m_pBtnStall = dynamic_cast<CHUDButton*>(FindChildByName("DlgPackage_PanelBottom_BtnStall"));
    m_pBtnSplit = dynamic_cast<CHUDButton*>(FindChildByName("DlgPackage_PanelBottom_BtnSplit"));
    if (!m_pBtnCharge || !m_pBtnExchange || !m_pBtnTidy || !m_pBtnStall || !m_pBtnSplit)
        return 0;
    // The gold pair and the silver pair are separate groups.
    m_pRadio[kGold]->SetGroup(1);
    m_pRadio[kGoldTicket]->SetGroup(1);
    m_pRadio[kSilver]->SetGroup(2);
    m_pRadio[kSilverTicket]->SetGroup(2);
    for (int32_t coin = 0; coin < kCoinCount; ++coin) {
        m_pRadio[size_t(coin)]->AddEventHandler(this, kEventRadioChange, [this](CHUDMessage*) { ApplyCoinChoice(); });
        m_pUse[size_t(coin)]->AddEventHandler(this, kEventClick, [this, coin](CHUDMessage*) {
            m_pRadio[size_t(coin)]->SetCheck(1);
            ApplyCoinChoice();
        });
    }
    m_pBtnCharge->AddEventHandler(this, kEventClick,
                                  [](CHUDMessage*) { ToggleWindow(FindWorldDialog("DlgCurrencyCharge")); });
    m_pBtnExchange->AddEventHandler(this, kEventClick,
                                    [](CHUDMessage*) { ToggleWindow(DlgCurrencyExchange::Instance()); });
    m_pBtnTidy->AddEventHandler(this, kEventClick,
                                [](CHUDMessage*) { CShellRequest(INLMSG_C2D_ARRANGE_PACK).U32(kTidyBag).ToServer(); });
    m_pBtnStall->AddEventHandler(this, kEventClick, [](CHUDMessage*) {
        if (g_pDlgStallHost)
            g_pDlgStallHost->OpenStall();
    });
    return 1;
}

int32_t PnlPackageBottom::BeginSplit(CHUDSlot* slot)
{
    (void)slot;
    return 0;
}

void PnlPackageBottom::RefreshMoney()
{
    if (!m_pRemain[0] || !g_pCurrencyManageSpec)
        return;
    if (const CharCurrencyBlock* money = g_pCurrencyManageSpec->GetCharCurrency()) {
        const uint64_t amounts[kCoinCount] = {money->nGold, money->nGoldTicket, money->nSilver, money->nSilverTicket};
        for (int32_t coin = 0; coin < kCoinCount; ++coin)
            m_pRemain[size_t(coin)]->SetCaption(FormatMoney(int64_t(amounts[coin]), false, 0));
    }
    if (const uint8_t* choice = g_pCurrencyManageSpec->GetCoinInfo()) {
        m_pRadio[choice[0] ? kGoldTicket : kGold]->SetCheck(1);
        m_pRadio[choice[1] ? kSilverTicket : kSilver]->SetCheck(1);
    }
}

void PnlPackageBottom::ApplyCoinChoice()
{
    if (!m_pRadio[0])
        return;
    const bool goldTicket = m_pRadio[kGoldTicket]->GetCheck() != 0;
    const bool silverTicket = m_pRadio[kSilverTicket]->GetCheck() != 0;
    const uint8_t* current = g_pCurrencyManageSpec ? g_pCurrencyManageSpec->GetCoinInfo() : nullptr;
    if (current) {
        CSystemMessage* prompts = CSystemMessage::GetInstance();
        if (goldTicket != (current[0] != 0))
            prompts->ShowStringTableText(goldTicket ? "IDS_DLG_PACKAGE_USE_GTICKET" : "IDS_DLG_PACKAGE_USE_GOLD");
        if (silverTicket != (current[1] != 0))
            prompts->ShowStringTableText(silverTicket ? "IDS_DLG_PACKAGE_USE_STICKET" : "IDS_DLG_PACKAGE_USE_SILVER");
    }
    CShellRequest(INLMSG_CURRENCY_SET_DEFAULT_CONSUME_COINTYPE)
        .U32(goldTicket ? 1u : 0u)
        .U32(silverTicket ? 1u : 0u)
        .ToServer();
}

uint32_t PnlPackageBottom::OnCurrency(uint32_t, IMessageReader*)
{
    RefreshMoney();
    return 1;
}

uint32_t PnlPackageBottom::OnPlayerLogout(uint32_t, IMessageReader*)
{
    if (m_pBtnTidy)
        m_pBtnTidy->Enable(true);
    return 1;
}

uint32_t PnlPackageBottom::OnTidyResponse(uint32_t, IMessageReader* reader)
{
    if (!reader)
        return 1;
    reader->ReadBits(32);
    if (reader->ReadBits(32) != 0 && m_pBtnTidy)
        m_pBtnTidy->Enable(false);
    return 1;
}
