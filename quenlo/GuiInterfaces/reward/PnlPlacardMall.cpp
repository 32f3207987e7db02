/*
 * Binds the controls of one goods cell and passes the slot and both buttons to a MallGoodsCell,
 * which the shared cell functions fill and clear. Reset and Fill do nothing while the description
 * label is not bound.
 */
#include "PnlPlacardMall.h"

#include "CharSelRecords.h"
#include "HUDButton.h"
#include "HUDRichLabel.h"
#include "HUDSlot.h"

PnlPlacardMall::PnlPlacardMall(CHUDContainer* parent) : CHUDPanel(parent) {}

int PnlPlacardMall::OnInitPanel()
{
    const struct {
        CHUDWindow* window;
        const char* member;
        int line;
    } binds[] = {
        {m_pSlot = dynamic_cast<CHUDSlot*>(GetChildByName("PnlPlacardMall_Slot")), "m_ui.m_pSlot", __LINE__},
        {m_pRbl = dynamic_cast<CHUDRichLabel*>(GetChildByName("PnlPlacardMall_Rbl")), "m_ui.m_pRbl", __LINE__},
        {m_pBtnTry = dynamic_cast<CHUDButton*>(GetChildByName("PnlPlacardMall_BtnTry")), "m_ui.m_pBtnTry", __LINE__},
        {m_pBtnBuy = dynamic_cast<CHUDButton*>(GetChildByName("PnlPlacardMall_BtnBuy")), "m_ui.m_pBtnBuy", __LINE__},
    };
    for (const auto& bind : binds)
        if (!bind.window) {
            LogLoadControlFailed(bind.member, "PnlPlacardMall", bind.line);
            return 0;
        }
    // The goods' slot is shown, never dragged.
    m_pSlot->SetDragEnable(false);
    // Buy is the cell's action and try its preview; the pointers are handed over only after every
    // lookup succeeded.
    m_Cell.pSlot = m_pSlot;
    m_Cell.pAction = m_pBtnBuy;
    m_Cell.pPreview = m_pBtnTry;
    return 1;
}

void PnlPlacardMall::Reset()
{
    if (!m_pRbl)
        return;
    m_pRbl->Clear();
    // Showing comes before ClearMallGoodsCell, which hides the try button again. The casts give
    // the list one element type.
    for (CHUDWindow* window : {static_cast<CHUDWindow*>(m_pSlot), static_cast<CHUDWindow*>(m_pRbl),
                               static_cast<CHUDWindow*>(m_pBtnTry), static_cast<CHUDWindow*>(m_pBtnBuy)})
        window->Show(true);
    ClearMallGoodsCell(m_Cell);
}

void PnlPlacardMall::Fill(const MallGoods& goods)
{
    if (m_pRbl)
        FillMallGoodsCell(m_Cell, goods);
}
