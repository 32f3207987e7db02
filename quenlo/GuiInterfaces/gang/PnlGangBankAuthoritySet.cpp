/*
 * Binds one row of the bank rights dialog to its controls and converts between one money amount
 * and the three unit boxes that show it. OnInitPanel has to bind the boxes first; before that the
 * getters return 0 and the setters change nothing. SetQuota splits an amount into ding, liang and
 * wen, and GetQuota joins the boxes again through ComposeMoney.
 */
#include "PnlGangBankAuthoritySet.h"

#include "CharSelRecords.h"
#include "GuiTextFormats.h"
#include "HUDLabel.h"
#include "HUDNumberEditBox.h"

// A control that is missing or of another class comes out of dynamic_cast as null, so one null
// check covers both cases. The first null is logged by member name and ends the binding with 0.
int PnlGangBankAuthoritySet::OnInitPanel()
{
    auto find = [this](const char* name) { return FindChildByName(name); };
    m_pLblDevotion = dynamic_cast<CHUDLabel*>(find("DlgGangStorage_MoneyRightSet_Item_LblDevotion"));
    m_pLblPD = dynamic_cast<CHUDLabel*>(find("DlgGangStorage_MoneyRightSet_Item_LblPD"));
    m_pEdtDevotion = dynamic_cast<CHUDNumberEditBox*>(find("DlgGangStorage_MoneyRightSet_Item_EdtDevotion"));
    m_pEdtDing = dynamic_cast<CHUDNumberEditBox*>(find("DlgGangStorage_MoneyRightSet_Item_EdtPDDing"));
    m_pEdtLiang = dynamic_cast<CHUDNumberEditBox*>(find("DlgGangStorage_MoneyRightSet_Item_EdtPDLiang"));
    m_pEdtWen = dynamic_cast<CHUDNumberEditBox*>(find("DlgGangStorage_MoneyRightSet_Item_EdtPDWen"));
    m_pLblDing = dynamic_cast<CHUDLabel*>(find("DlgGangStorage_MoneyRightSet_Item_LblDing"));
    m_pLblLiang = dynamic_cast<CHUDLabel*>(find("DlgGangStorage_MoneyRightSet_Item_LblLiang"));
    m_pLblWen = dynamic_cast<CHUDLabel*>(find("DlgGangStorage_MoneyRightSet_Item_LblWen"));
    const struct {
        const CHUDWindow* window;
        const char* member;
        int line;
    } binds[] = {{m_pLblDevotion, "m_pLblDevotion", __LINE__}, {m_pLblPD, "m_pLblPD", __LINE__},
                 {m_pEdtDevotion, "m_pEdtDevotion", __LINE__}, {m_pEdtDing, "m_pEdtPDDing", __LINE__},
                 {m_pEdtLiang, "m_pEdtPDLiang", __LINE__},     {m_pEdtWen, "m_pEdtPDWen", __LINE__},
                 {m_pLblDing, "m_pLblDing", __LINE__},         {m_pLblLiang, "m_pLblLiang", __LINE__},
                 {m_pLblWen, "m_pLblWen", __LINE__}};
    for (const auto& bind : binds)
        if (!bind.window) {
            LogLoadControlFailed(bind.member, "PnlGangBankAuthoritySet.cpp", bind.line);
            return 0;
        }
    return 1;
}

int32_t PnlGangBankAuthoritySet::GetDevotion() const
{
    return m_pEdtDevotion ? m_pEdtDevotion->GetValue() : 0;
}

int32_t PnlGangBankAuthoritySet::GetQuota() const
{
    if (!m_pEdtWen)
        return 0;
    return ComposeMoney(m_pEdtDing->GetValue(), m_pEdtLiang->GetValue(), m_pEdtWen->GetValue());
}

void PnlGangBankAuthoritySet::SetDevotion(int32_t devotion)
{
    if (m_pEdtDevotion)
        m_pEdtDevotion->SetValue(devotion);
}

void PnlGangBankAuthoritySet::SetQuota(int32_t quota)
{
    if (!m_pEdtWen)
        return;
    // All three boxes are reset first, because a unit that is 0 is skipped below and would
    // otherwise keep the number of the previous quota.
    m_pEdtDing->SetValue(0);
    m_pEdtLiang->SetValue(0);
    m_pEdtWen->SetValue(0);
    // A unit is written only when it is not 0.
    if (const int32_t ding = quota / 10000)
        m_pEdtDing->SetValue(ding);
    // For a quota of 12345 ding is 1, liang is 2345 / 100 = 23 and wen is 45. For 20005 liang is
    // 0, so its box keeps the reset value.
    if (const int32_t liang = quota % 10000 / 100)
        m_pEdtLiang->SetValue(liang);
    if (const int32_t wen = quota % 100)
        m_pEdtWen->SetValue(wen);
}

void PnlGangBankAuthoritySet::Clear()
{
    if (!m_pEdtWen)
        return;
    // The devotion box is left blank rather than showing 0, while the money boxes go back to 0.
    m_pEdtDevotion->SetText(std::u16string());
    m_pEdtDing->SetValue(0);
    m_pEdtLiang->SetValue(0);
    m_pEdtWen->SetValue(0);
}
