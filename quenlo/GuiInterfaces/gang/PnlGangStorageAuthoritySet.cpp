/*
 * Binds one row of the page rights dialog and passes its devotion and item quota between the
 * dialog and the two edit boxes. The quota is a plain count held in a single box, so it needs no
 * splitting into units. OnInitPanel must run first; without bound boxes the getters return 0 and
 * the setters do nothing.
 */
#include "PnlGangStorageAuthoritySet.h"

#include "CharSelRecords.h"
#include "HUDLabel.h"
#include "HUDNumberEditBox.h"

int PnlGangStorageAuthoritySet::OnInitPanel()
{
    auto find = [this](const char* name) { return FindChildByName(name); };
    m_pLblDevotion = dynamic_cast<CHUDLabel*>(find("DlgGangStorage_ItemRightSet_Item_LblDevotion"));
    m_pLblPD = dynamic_cast<CHUDLabel*>(find("DlgGangStorage_ItemRightSet_Item_LblPD"));
    m_pEdtDevotion = dynamic_cast<CHUDNumberEditBox*>(find("DlgGangStorage_ItemRightSet_Item_EdtDevotion"));
    m_pEdtPD = dynamic_cast<CHUDNumberEditBox*>(find("DlgGangStorage_ItemRightSet_Item_EdtPD"));
    const struct {
        const CHUDWindow* window;
        const char* member;
        int line;
    } binds[] = {{m_pLblDevotion, "m_pLblDevotion", __LINE__},
                 {m_pLblPD, "m_pLblPD", __LINE__},
                 {m_pEdtDevotion, "m_pEdtDevotion", __LINE__},
                 {m_pEdtPD, "m_pEdtPD", __LINE__}};
    // The table is checked in order and only the first missing control is logged. Returning 0
    // tells the caller that the row could not be bound.
    for (const auto& bind : binds)
        if (!bind.window) {
            LogLoadControlFailed(bind.member, "PnlGangStorageAuthoritySet.cpp", bind.line);
            return 0;
        }
    return 1;
}

int32_t PnlGangStorageAuthoritySet::GetDevotion() const
{
    return m_pEdtDevotion ? m_pEdtDevotion->GetValue() : 0;
}

int32_t PnlGangStorageAuthoritySet::GetQuota() const
{
    return m_pEdtPD ? m_pEdtPD->GetValue() : 0;
}

void PnlGangStorageAuthoritySet::SetDevotion(int32_t devotion)
{
    if (m_pEdtDevotion)
        m_pEdtDevotion->SetValue(devotion);
}

void PnlGangStorageAuthoritySet::SetQuota(int32_t quota)
{
    if (m_pEdtPD)
        m_pEdtPD->SetValue(quota);
}

void PnlGangStorageAuthoritySet::Clear()
{
    if (!m_pEdtPD)
        return;
    // Devotion is blanked as text, so an unset row differs visibly from one with 0 entered, while
    // the quota goes back to 0.
    m_pEdtDevotion->SetText(std::u16string());
    m_pEdtPD->SetValue(0);
}
