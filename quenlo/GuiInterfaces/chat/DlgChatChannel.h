// The channel filter dialog: a column of nine check boxes per chat view
// (top, bottom), one row per filterable channel. A changed column becomes
// the view's new channel mask, raised as 1003 (top) or 1004 (bottom) for
// the chat manager; bits no row covers stay set.
#pragma once

#include <cstdint>

#include "HUDDialog.h"

class CHUDButton;
class CHUDCheckBox;
class CHUDMessage;

class DlgChatChannel : public CHUDDialog {
public:
    static constexpr int32_t kRows = 9;
    static constexpr int32_t kFirstTopId = 30100;
    static constexpr int32_t kFirstBottomId = 30200;
    static constexpr int32_t kEventTopMask = 1003;
    static constexpr int32_t kEventBottomMask = 1004;

    DlgChatChannel();
    int OnInitDialog() override;
    void OnKeyDown(CHUDKeyMessage* message) override;

    uint32_t SetTopMask(uint32_t mask);
    uint32_t SetBottomMask(uint32_t mask);
    // Bit 1: the top mask changed; bit 2: the bottom mask changed.
    uint32_t Recompute();

    uint32_t GetTopMask() const { return m_TopMask; }
    uint32_t GetBottomMask() const { return m_BottomMask; }
    CHUDCheckBox* GetTopBox(int32_t row) const { return m_pTop[row]; }
    CHUDCheckBox* GetBottomBox(int32_t row) const { return m_pBottom[row]; }

private:
    void OnCheck(CHUDMessage* message);
    void OnHelp(CHUDMessage* message);
    static void Tick(CHUDCheckBox* const* column, uint32_t mask);
    static uint32_t MaskOf(CHUDCheckBox* const* column);
    void Raise(int32_t eventId, uint32_t mask);

    CHUDCheckBox* m_pTop[kRows] = {};
    CHUDCheckBox* m_pBottom[kRows] = {};
    CHUDButton* m_pBtnClose = nullptr;
    CHUDButton* m_pBtnHelp = nullptr;
    uint32_t m_TopMask = 0xFFFFFFFFu;
    uint32_t m_BottomMask = 0xFFFFFFFFu;
};
