/*
 * Decides whether a purchase in a given coin type may go on and, when the balance falls short,
 * shows a prompt that fits the way out. Check picks the case and calls Prompt, which sets the text
 * and button caption, stores the mode and shows the dialog. A later click on OK reads that stored
 * mode in OnOk, so mode and text have to change together. OnInitDialog leaves the dialog hidden
 * once its four controls are bound.
 */
#include "DlgInsufGold.h"

#include <limits>

#include "CharSelRecords.h"
#include "CurrencyManageSpec.h"
#include "DialogFactory.h"
#include "GuiTextFormats.h"
#include "HUDButton.h"
#include "HUDLabel.h"
#include "HUDStringTable.h"
#include "SpecPointers.h"

namespace {

const char kGuideSource[] = "GuiInterfaces\\DlgInsufGold";
constexpr int32_t kGuideClick = 107;

// The currency checks take 32-bit amounts: a larger sum is never held.
bool GuideHasEnough(int32_t coinType, int64_t amount)
{
    // This test must stay ahead of the cast: 3,000,000,000 would otherwise become -1,294,967,296
    // as a 32-bit amount. A negative amount is asked for as 0.
    if (amount > std::numeric_limits<int32_t>::max())
        return false;
    return HasEnoughCurrency(coinType, int32_t(amount < 0 ? 0 : amount));
}

} // namespace

DlgConsumptionGuide::DlgConsumptionGuide() : CHUDDialog(nullptr, -1, HUD_RECT())
{
    ClaimWindowGlobal(g_pDlgConsumptionGuide, this);
}

DlgConsumptionGuide::~DlgConsumptionGuide()
{
    // The global is cleared only while it still names this object, so a late destruction cannot
    // drop a newer instance.
    if (g_pDlgConsumptionGuide == this)
        g_pDlgConsumptionGuide = nullptr;
}

int DlgConsumptionGuide::OnInitDialog()
{
// The macro returns from OnInitDialog at the first control that is absent or of another type, so
// the handlers below use the buttons without a null check. #member puts the field's name in the
// log.
#define GUIDE_BIND(member, type, name)                                                                                 \
    do {                                                                                                               \
        member = dynamic_cast<type*>(FindChildByName(name));                                                          \
        if (!member) {                                                                                                 \
            LogLoadControlFailed(#member, kGuideSource, __LINE__);                                                    \
            return 0;                                                                                                  \
        }                                                                                                              \
    } while (0)
    GUIDE_BIND(m_pLbl, CHUDLabel, "DlgConsumptionGuide_Lbl");
    GUIDE_BIND(m_pPic, CHUDWindow, "DlgConsumptionGuide_Pic");
    GUIDE_BIND(m_pBtnClose, CHUDButton, "DlgConsumptionGuide_BtnClose");
    GUIDE_BIND(m_pBtnOK, CHUDButton, "DlgConsumptionGuide_BtnOK");
#undef GUIDE_BIND
    m_pBtnClose->AddEventHandler(this, kGuideClick, [this](CHUDMessage*) { Show(false); });
    m_pBtnOK->AddEventHandler(this, kGuideClick, [this](CHUDMessage*) { OnOk(); });
    Show(false);
    return 1;
}

bool DlgConsumptionGuide::Check(int32_t coinType, int64_t amount)
{
    // Coin types of 0 or below pass unchecked and without a prompt.
    if (coinType <= 0)
        return true;
    if (coinType == 1 || coinType == 2) {
        if (!g_pCurrencyManageSpec)
            return false;
        if (GuideHasEnough(coinType, amount))
            return true;
        // The points are unsigned 64-bit and the rate a 32-bit factor: the
        // product is taken as unsigned, so a negative rate offers nothing.
        const int32_t rate = g_pCurrencyManageSpec->GetChargeRate();
        const uint64_t points = g_pCurrencyManageSpec->GetRemainPoints();
        const uint64_t exchangeable = rate > 0 ? points * uint64_t(rate) : 0;
        // The points must cover the whole amount, not just the missing part. With 50 points at
        // rate 100, 5000 can be exchanged: an amount of 4000 leads to the exchange prompt, 6000 to
        // the charge prompt. Testing amount <= 0 first keeps a negative amount from turning into a
        // huge unsigned number.
        if (amount <= 0 || exchangeable >= uint64_t(amount))
            Prompt("IDS_MALL_PROMPT_EXCHANGE", "IDS_MALL_PROMPT_BTN_EXCHANGE", kModeExchange);
        else
            Prompt("IDS_MALL_PROMPT_CHARGE", "IDS_MALL_PROMPT_BTN_CHARGE", kModeCharge);
        return false;
    }
    if (coinType == 11) {
        if (!GuideHasEnough(11, amount))
            Prompt("IDS_MALL_PROMPT_SCORE", "IDS_OK", kModeScore);
        return true;
    }
    return true;
}

void DlgConsumptionGuide::Prompt(const char* textKey, const char* captionKey, int32_t mode)
{
    if (m_pLbl)
        m_pLbl->SetCaption(GetHUDString(textKey));
    if (m_pBtnOK)
        m_pBtnOK->SetCaption(GetHUDString(captionKey));
    m_nMode = mode;
    Show(true);
}

void DlgConsumptionGuide::OnOk()
{
    // The score prompt has no place to lead to, so its mode ends in the default.
    switch (m_nMode) {
    case kModeExchange: ShowWorldDialog("DlgCurrencyCharge", true); break;
    case kModeCharge: OpenChargePage(); break;
    default: break;
    }
}
