/*
 * Trades typed gold or gold tickets for their silver counterparts through one set of routines,
 * each working from a Side table that names the edits, label, button, currency types and texts to
 * use. Typing leads to UpdatePreview, which weighs TypedAmount against Balance and writes the
 * converted sum into the gain label. Exchange reads the edits again, checks the cap, waits for a
 * yes and sends the request; no balance is changed here. Server notifications reach OnEvent, which
 * redraws balances or rates. Events are registered in the constructor but m_ui is bound later, in
 * OnInitDialog, so ShowBalances has to cope with unbound controls.
 */
#include "DlgCurrencyExchange.h"

#include <string>

#include "CharSelRecords.h"
#include "CurrencyManageSpec.h"
#include "Datalayer.h"
#include "DlgCurrencyCharge.h"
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
#include "PnlMallGoldTrade.h"
#include "ShellMessages.h"
#include "SpecPointers.h"
#include "iltmessage.h"
#include "utlCommon.h"

namespace {

constexpr const char* kExchangeSource = "GuiInterfaces\\DlgCurrencyExchange";
constexpr int32_t kExchangeEventClick = 107;
constexpr int32_t kExchangeEventChanged = 115;
constexpr int32_t kExchangeKeyEscape = 27;

// The constructor and destructor both walk this one list, so an event added here is registered and
// unregistered together. It also needs a case in OnEvent.
const uint32_t kExchangeEvents[] = {INLMSG_S2C_PLAYER_LOGIN, INLMSG_S2C_PLAYER_LOGOUT, INLMSG_CURRENCY_NOTIFY,
                                    INLMSG_CURRENCY_RATE_NOTIFY};

// A missing child and a child of the wrong class both end as null from dynamic_cast, so either one
// is logged and reported as false. The line is passed in by the caller so that the log points at
// the control's own bind call.
template <typename T>
bool ExchangeBind(CHUDDialog* dialog, T*& member, const char* name, const char* memberName, int line)
{
    member = dynamic_cast<T*>(dialog->FindChildByName(name));
    if (!member)
        LogLoadControlFailed(memberName, kExchangeSource, line);
    return member != nullptr;
}

// An edit that was not bound counts as 0, so the amounts can be asked for before the layout is
// loaded.
int64_t ExchangeEditNumber(const CHUDEditBox* edit)
{
    return edit ? ReadTypedNumber(edit->GetText()) : 0;
}

} // namespace

// The first five entries are pointers to members, resolved against m_ui at each use, so this table
// can be constant and exist before any window or control does.
const DlgCurrencyExchange::Side DlgCurrencyExchange::kGoldSide = {
    &Controls::m_pEdtGDing,
    &Controls::m_pEdtGLiang,
    &Controls::m_pEdtGWen,
    &Controls::m_pLabelGainSilver,
    &Controls::m_pBtnExchangeGold,
    CCurrencyManageSpec::kGold,
    CCurrencyManageSpec::kSilver,
    "IDS_DLG_CURRENCY_INSUFFICIENT_GOLD",
    "IDS_DLG_MALL_GOLDTRADE_SILVER_OVERFLOW",
    "IDS_DLG_CURRENCYEXCHANGE_G2S_CONFIRM",
};

// Same order as kGoldSide. The entries are positional, so a field added to Side must be filled in
// at the same place in both tables.
const DlgCurrencyExchange::Side DlgCurrencyExchange::kTicketSide = {
    &Controls::m_pEdtGTicketDing,
    &Controls::m_pEdtGTicketLiang,
    &Controls::m_pEdtGTicketWen,
    &Controls::m_pLabelGainSilverTicket,
    &Controls::m_pBtnExchangeGoldTicket,
    CCurrencyManageSpec::kGoldTicket,
    CCurrencyManageSpec::kSilverTicket,
    "IDS_DLG_CURRENCY_INSUFFICIENT_GOLD_TICKET",
    "IDS_DLG_MALL_GOLDTRADE_SILVERTICKET_OVERFLOW",
    "IDS_DLG_CURRENCYEXCHANGE_GT2ST_CONFIRM",
};

DlgCurrencyExchange::DlgCurrencyExchange() : CHUDDialog(nullptr, -1, HUD_RECT())
{
    Instance() = this;
    EnableKeyInput(true);
    Datalayer* events = Datalayer::GetInstance();
    for (uint32_t eventId : kExchangeEvents)
        events->Register(eventId, NewDatalayerCallback(this, &DlgCurrencyExchange::OnEvent));
}

// Instance() is cleared only while it still points here, so a window made later keeps its place.
// The callbacks hold this object and must be unregistered before it goes; without a Datalayer
// there is nothing to unregister from.
DlgCurrencyExchange::~DlgCurrencyExchange()
{
    if (Instance() == this)
        Instance() = nullptr;
    if (Datalayer* events = Datalayer::FindInstance())
        for (uint32_t eventId : kExchangeEvents)
            events->Unregister(eventId, this);
}

// Hands out a reference to the pointer itself, which is how the constructor and destructor set it.
// It is null while no window exists, so callers must test it.
DlgCurrencyExchange*& DlgCurrencyExchange::Instance()
{
    static DlgCurrencyExchange* window = nullptr;
    return window;
}

int DlgCurrencyExchange::OnInitDialog()
{
    Controls& ui = m_ui;
    // The chain stops at the first control that fails: the ones after it stay null, no handler is
    // attached and 0 is returned.
    if (!ExchangeBind(this, ui.m_pEdtGDing, "DlgCurrencyExchange_edtGDing", "m_ui.m_pEdtGDing", __LINE__) ||
        !ExchangeBind(this, ui.m_pEdtGLiang, "DlgCurrencyExchange_edtGLiang", "m_ui.m_pEdtGLiang", __LINE__) ||
        !ExchangeBind(this, ui.m_pEdtGWen, "DlgCurrencyExchange_edtGWen", "m_ui.m_pEdtGWen", __LINE__) ||
        !ExchangeBind(this, ui.m_pEdtGTicketDing, "DlgCurrencyExchange_edtGTDing", "m_ui.m_pEdtGTicketDing",
                      __LINE__) ||
        !ExchangeBind(this, ui.m_pEdtGTicketLiang, "DlgCurrencyExchange_edtGTLiang", "m_ui.m_pEdtGTicketLiang",
                      __LINE__) ||
        !ExchangeBind(this, ui.m_pEdtGTicketWen, "DlgCurrencyExchange_edtGTWen", "m_ui.m_pEdtGTicketWen",
                      __LINE__) ||
        !ExchangeBind(this, ui.m_pLabelGainSilver, "DlgCurrencyExchange_LabelGainSilver", "m_ui.m_pLabelGainSilver",
                      __LINE__) ||
        !ExchangeBind(this, ui.m_pLabelGainSilverTicket, "DlgCurrencyExchange_LabelGainSilverTicket",
                      "m_ui.m_pLabelGainSilverTicket", __LINE__) ||
        !ExchangeBind(this, ui.m_pLabelRemainGold, "DlgCurrencyExchange_LabelRemainGold", "m_ui.m_pLabelRemainGold",
                      __LINE__) ||
        !ExchangeBind(this, ui.m_pLabelRemainGoldTicket, "DlgCurrencyExchange_LabelRemainGoldTicket",
                      "m_ui.m_pLabelRemainGoldTicket", __LINE__) ||
        !ExchangeBind(this, ui.m_pBtnClose, "DlgCurrencyExchange_BtnClose", "m_ui.m_pBtnClose", __LINE__) ||
        !ExchangeBind(this, ui.m_pBtnCurrencyCenter, "DlgCurrencyExchange_BtnCurrencyCenter",
                      "m_ui.m_pBtnCurrencyCenter", __LINE__) ||
        !ExchangeBind(this, ui.m_pBtnExchangeGold, "DlgCurrencyExchange_BtnExchangeGold", "m_ui.m_pBtnExchangeGold",
                      __LINE__) ||
        !ExchangeBind(this, ui.m_pBtnExchangeGoldTicket, "DlgCurrencyExchange_BtnExchangeGoldTicket",
                      "m_ui.m_pBtnExchangeGoldTicket", __LINE__) ||
        !ExchangeBind(this, ui.m_pBtnHelp, "DlgCurrencyExchange_BtnHelp", "m_ui.m_pBtnHelp", __LINE__) ||
        !ExchangeBind(this, ui.m_pBtnShowCharge, "DlgCurrencyExchange_BtnShowCharge", "m_ui.m_pBtnShowCharge",
                      __LINE__))
        return 0;
    // The exchange buttons belong to the layout's script, which reaches the
    // window through the client's exchange functions; the script has no way
    // to a window, so closing and switching to the charge window are bound
    // here.
    ui.m_pBtnClose->AddEventHandler(this, kExchangeEventClick, [this](CHUDMessage*) { Show(false); });
    // Without a charge window the button just closes this one.
    ui.m_pBtnShowCharge->AddEventHandler(this, kExchangeEventClick, [this](CHUDMessage*) {
        Show(false);
        if (g_pDlgCurrencyCharge)
            g_pDlgCurrencyCharge->Show(true);
    });
    ui.m_pBtnCurrencyCenter->AddEventHandler(this, kExchangeEventClick, [](CHUDMessage*) { OpenChargePage(); });
    ui.m_pBtnHelp->AddEventHandler(this, kExchangeEventClick, [this](CHUDMessage*) { ShowHelp(); });
    // The three edits of a side share one handler, since the preview depends on their combined
    // amount and not on the edit that changed.
    for (CHUDEditBox* edit : {ui.m_pEdtGDing, ui.m_pEdtGLiang, ui.m_pEdtGWen})
        edit->AddEventHandler(this, kExchangeEventChanged, [this](CHUDMessage*) { UpdatePreview(kGoldSide); });
    for (CHUDEditBox* edit : {ui.m_pEdtGTicketDing, ui.m_pEdtGTicketLiang, ui.m_pEdtGTicketWen})
        edit->AddEventHandler(this, kExchangeEventChanged, [this](CHUDMessage*) { UpdatePreview(kTicketSide); });
    return 1;
}

void DlgCurrencyExchange::OnShow()
{
    CHUDDialog::OnShow();
    SendGUIControl(1, kGuiFlag);
    if (!m_ui.m_pEdtGDing)
        return;
    SetFocusChild(m_ui.m_pEdtGDing);
    m_ui.m_pEdtGDing->SetFocus(true);
    // Both sides start empty on each showing. The previews run after the clearing, so they see an
    // amount of 0 and disable both exchange buttons.
    ClearSide(kGoldSide);
    ClearSide(kTicketSide);
    UpdatePreview(kGoldSide);
    UpdatePreview(kTicketSide);
    // These captions replace the ones UpdatePreview has just written, formatting zero with a
    // different second argument, so they must come last.
    m_ui.m_pLabelGainSilver->SetCaption(FormatMoney(0, true, 0));
    m_ui.m_pLabelGainSilverTicket->SetCaption(FormatMoney(0, true, 0));
}

void DlgCurrencyExchange::OnKeyDown(CHUDKeyMessage* message)
{
    if (message && message->m_Key == kExchangeKeyEscape) {
        // Escape is claimed for this window and does not go on to the base class; other keys, and
        // a null message, do.
        message->m_pHandler = this;
        Show(false);
        return;
    }
    CHUDDialog::OnKeyDown(message);
}

// Folds the three edits into one sum in wen: 100 wen to a liang and 100 liang to a ding. Typing 1,
// 2 and 3 gives 10000 + 200 + 3 = 10203. The parts need not stay below 100: 0, 0 and 250 is the
// same as 0, 2 and 50.
int64_t DlgCurrencyExchange::TypedAmount(const Side& side) const
{
    // Each part is read wide, so a long edit cannot wrap the amount.
    return ExchangeEditNumber(m_ui.*side.ding) * 10000 + ExchangeEditNumber(m_ui.*side.liang) * 100 +
           ExchangeEditNumber(m_ui.*side.wen);
}

int64_t DlgCurrencyExchange::GetGoldAmount() const
{
    return TypedAmount(kGoldSide);
}

int64_t DlgCurrencyExchange::GetGoldTicketAmount() const
{
    return TypedAmount(kTicketSide);
}

// What the player holds of a currency, in the signed type the amounts use. An unknown type counts
// as 0, and a value too large for int64_t is held at INT64_MAX instead of turning negative.
int64_t DlgCurrencyExchange::Balance(uint32_t currencyType)
{
    uint64_t amount = 0;
    switch (currencyType) {
    // The leading :: is needed: inside the class the plain name means the member that reads the
    // edits, not the player's holdings.
    case CCurrencyManageSpec::kGold: amount = ::GetGoldAmount(); break;
    case CCurrencyManageSpec::kGoldTicket: amount = ::GetGoldTicketAmount(); break;
    case CCurrencyManageSpec::kSilver: amount = GetSilverAmount(); break;
    case CCurrencyManageSpec::kSilverTicket: amount = GetSilverTicketAmount(); break;
    default: break;
    }
    return amount > uint64_t(INT64_MAX) ? INT64_MAX : int64_t(amount);
}

// Silver units given for one unit paid. Without the currency spec it is 0, so a preview shows a
// gain of zero. A side that does not start from gold takes the ticket rate.
int64_t DlgCurrencyExchange::Rate(const Side& side)
{
    if (!g_pCurrencyManageSpec)
        return 0;
    return side.fromType == CCurrencyManageSpec::kGold ? g_pCurrencyManageSpec->GetSilverRate()
                                                       : g_pCurrencyManageSpec->GetSilverTicketRate();
}

void DlgCurrencyExchange::UpdatePreview(const Side& side)
{
    CHUDLabel* gain = m_ui.*side.gain;
    CHUDButton* button = m_ui.*side.button;
    if (!gain || !button)
        return;
    const int64_t amount = TypedAmount(side);
    // Holding exactly the typed amount is enough. With 500 held and a rate of 10, typing 500
    // previews 5000 and enables the button, while 501 shows the insufficient text in the gain
    // label and disables it.
    if (Balance(side.fromType) >= amount) {
        gain->SetCaption(FormatMoney(amount * Rate(side), false, 0));
        button->Enable(amount != 0);
    } else {
        gain->SetCaption(GetHUDString(side.insufficientKey));
        button->Enable(false);
    }
}

// Callers follow this with UpdatePreview, so the label and button match the emptied edits.
void DlgCurrencyExchange::ClearSide(const Side& side)
{
    for (CHUDEditBox* edit : {m_ui.*side.ding, m_ui.*side.liang, m_ui.*side.wen})
        if (edit)
            edit->SetText(std::u16string());
}

void DlgCurrencyExchange::ExchangeGold()
{
    Exchange(kGoldSide);
}

void DlgCurrencyExchange::ExchangeGoldTicket()
{
    Exchange(kTicketSide);
}

void DlgCurrencyExchange::Exchange(const Side& side)
{
    const int64_t amount = TypedAmount(side);
    // The request carries the amount in 32 bits; more is never held.
    if (amount == 0 || amount > int64_t(UINT32_MAX) || !(m_ui.*side.gain))
        return;
    const int64_t gained = amount * Rate(side);
    // The sum must stay strictly below the cap: holding 99999000 and gaining 1000 makes exactly
    // 100000000 and is refused, while gaining 999 passes.
    if (Balance(side.toType) + gained >= kMoneyCap) {
        // The notice runs frames: the window may go meanwhile.
        CHUDBoxOwner owner(this);
        ShowGoldTradeError(side.overflowKey);
        if (owner.Shown()) {
            ClearSide(side);
            UpdatePreview(side);
        }
        return;
    }
    std::u16string text;
    // The confirm text takes two strings in this order: what is paid, then what is gained.
    FormatW(text, GetHUDString(side.confirmKey).c_str(), FormatMoney(amount, false, 0).c_str(),
            FormatMoney(gained, false, 0).c_str());
    const uint32_t from = side.fromType;
    const uint32_t to = side.toType;
    // The question box can outlive the window, so after it returns the owner is asked before going
    // on. The amount and types were taken beforehand, so the request carries what the player was
    // shown, whatever the edits hold by then.
    CHUDBoxOwner owner(this);
    const int32_t answer = CHUDMessageBox::Show(text, GetHUDString("IDS_PLEASE_CONFIRM"),
                                                kHUDMessageBoxYes | kHUDMessageBoxNo);
    if (answer != kHUDMessageBoxYes || !owner.Shown())
        return;
    // The cast loses nothing, as amounts above UINT32_MAX were turned away at the top.
    CShellRequest(INLMSG_CURRENCY_EXCHANGE_REQUEST).U32(from).U32(to).U32(uint32_t(amount)).ToServer();
}

void DlgCurrencyExchange::ShowBalances()
{
    // A currency notification can arrive before the layout is bound.
    if (!m_ui.m_pLabelRemainGold)
        return;
    m_ui.m_pLabelRemainGold->SetCaption(FormatMoney(Balance(CCurrencyManageSpec::kGold), false, 0));
    m_ui.m_pLabelRemainGoldTicket->SetCaption(FormatMoney(Balance(CCurrencyManageSpec::kGoldTicket), false, 0));
    // A new balance can make a typed amount affordable or no longer so, hence both previews are
    // redone.
    UpdatePreview(kGoldSide);
    UpdatePreview(kTicketSide);
}

void DlgCurrencyExchange::ShowRates()
{
    if (!g_pCurrencyManageSpec)
        return;
    const struct {
        const char* label;
        const char* key;
        int32_t rate;
    } rates[] = {
        {"DlgCurrencyExchange_LabelSilverRate", "IDS_DLG_CURRENCY_CHARGE_SILVER_RATE",
         g_pCurrencyManageSpec->GetSilverRate()},
        {"DlgCurrencyExchange_LabelSilverTicketRate", "IDS_DLG_CURRENCY_CHARGE_SILVERTICKET_RATE",
         g_pCurrencyManageSpec->GetSilverTicketRate()},
    };
    // Both labels are optional.
    for (const auto& r : rates)
        if (auto* label = dynamic_cast<CHUDLabel*>(FindChildByName(r.label))) {
            std::u16string text;
            FormatW(text, GetHUDString(r.key).c_str(), FormatMoney(r.rate, false, 0).c_str());
            label->SetCaption(text);
        }
}

// The topic comes from the window's HelpID property; without one the button does nothing.
void DlgCurrencyExchange::ShowHelp()
{
    int32_t topic = 0;
    if (GetProperties().GetInt("HelpID", topic))
        ShowGuideBookHelp(topic);
}

// Returns 1 for the registered events and 0 for others. The message body is not read: balances and
// rates are fetched through their own getters. Login hides the window, and logout is accepted
// without any work.
uint32_t DlgCurrencyExchange::OnEvent(uint32_t eventId, IMessageReader*)
{
    switch (eventId) {
    case INLMSG_S2C_PLAYER_LOGIN: Show(false); break;
    case INLMSG_S2C_PLAYER_LOGOUT: break;
    case INLMSG_CURRENCY_NOTIFY: ShowBalances(); break;
    case INLMSG_CURRENCY_RATE_NOTIFY: ShowRates(); break;
    default: return 0;
    }
    return 1;
}
