/*
 * Binds the controls of the buy tab and refuses to start when one of them is missing. The frames,
 * labels and price windows are only checked for presence, while the buttons and places are kept as
 * members. Binding stops with 0 at the first failure.
 */
#include "PnlGangStorageBuy.h"

#include "CharSelRecords.h"
#include "HUDButton.h"
#include "HUDLabel.h"
#include "HUDMessage.h"
#include "HUDSlot.h"
#include "utlCommon.h"

namespace {

constexpr int32_t kBuyEventClick = 107;

} // namespace

int PnlGangStorageBuy::OnInitPanel()
{
    static const char* const kFrames[] = {"DlgGangStorage_Buy_Frm1"};
    // The order of these names fixes the index used by GetButton: 0 is the set-price button and 4
    // the rename button. Reordering them changes what callers get.
    static const char* const kButtonNames[kButtons] = {
        "DlgGangStorage_Buy_BtnSetPrice", "DlgGangStorage_Buy_BtnGetDown", "DlgGangStorage_Buy_BtnGetDownAll",
        "DlgGangStorage_Buy_BtnStop", "DlgGangStorage_Buy_BtnReName"};
    static const char* const kLabels[] = {"DlgGangStorage_Buy_LblCount",          "DlgGangStorage_Buy_LblTitle",
                                          "DlgGangStorage_Buy_LblTitleUnitPrice", "DlgGangStorage_Buy_LblTitleTotalPrice",
                                          "DlgGangStorage_Buy_LblUnitPrice",      "DlgGangStorage_Buy_LblTotalPrice"};
    static const char* const kWindows[] = {"DlgGangStorage_Buy_FrmUnitPriceBG", "DlgGangStorage_Buy_FrmTotalPriceBG",
                                           "DlgGangStorage_Buy_PicUnitPriceMonyType",
                                           "DlgGangStorage_Buy_PicTotalPriceMonyType"};
    for (const char* name : kFrames)
        if (!FindChildByName(name)) {
            LogLoadControlFailed(name, "PnlGangStorageBuy.cpp", __LINE__);
            return 0;
        }
    // The pointer is stored and tested in one step, so a control that exists but is not a button
    // counts as missing too.
    for (int32_t i = 0; i < kButtons; ++i)
        if (!(m_pButtons[i] = dynamic_cast<CHUDButton*>(FindChildByName(kButtonNames[i])))) {
            LogLoadControlFailed(kButtonNames[i], "PnlGangStorageBuy.cpp", __LINE__);
            return 0;
        }
    for (const char* name : kLabels)
        if (!dynamic_cast<CHUDLabel*>(FindChildByName(name))) {
            LogLoadControlFailed(name, "PnlGangStorageBuy.cpp", __LINE__);
            return 0;
        }
    // These only need to exist and may be of any window class, unlike the labels above, which must
    // really be labels.
    for (const char* name : kWindows)
        if (!FindChildByName(name)) {
            LogLoadControlFailed(name, "PnlGangStorageBuy.cpp", __LINE__);
            return 0;
        }
    auto* shelf = dynamic_cast<CHUDPanel*>(FindChildByName("DlgGangStorage_Slot"));
    if (!shelf) {
        LogLoadControlFailed("DlgGangStorage_Slot", "PnlGangStorageBuy.cpp", __LINE__);
        return 0;
    }
    // The range 0 to kPlaces - 1 covers 35 controls, with numbers written in two digits from 00 to
    // 34. They are kept as plain windows and not checked to be slots.
    if (!LoadControlArray(shelf, m_pPlaces, "DlgGangStorage_Slot_Slot%02d", 0, kPlaces - 1))
        return 0;
    for (CHUDButton* button : m_pButtons)
        button->AddEventHandler(this, kBuyEventClick, [](CHUDMessage*) {});
    return 1;
}
