// The two storehouse rights dialogs share their shape: six rows, one per
// gang post other than the leader's (posts 2, 3, 4, 5, 6 and 0), each a
// check box (the post may take) and a row panel with the minimum devotion
// and the daily quota. OK sends one request per row and closes. The bank
// dialog and the page dialog supply their prefix, row layout, rights
// source and operation.
#pragma once

#include <cstdint>
#include <string>

#include "HUDDialog.h"
#include "HUDPanel.h"

class CHUDButton;
class CHUDCheckBox;
class CHUDLabel;
struct GANG_STORE_RIGHT;

// A row of the rights dialogs: the devotion and the quota of one post.
class GangRightsRow : public CHUDPanel {
public:
    explicit GangRightsRow(CHUDContainer* parent) : CHUDPanel(parent) {}
    virtual int32_t GetDevotion() const = 0;
    virtual int32_t GetQuota() const = 0;
    virtual void SetDevotion(int32_t devotion) = 0;
    virtual void SetQuota(int32_t quota) = 0;
    virtual void Clear() = 0;
};

class GangRightsDialog : public CHUDDialog {
public:
    static constexpr int32_t kRows = 6;
    // The post of each row.
    static constexpr uint32_t kPostOf[kRows] = {2, 3, 4, 5, 6, 0};

    GangRightsDialog();
    int OnInitDialog() override;
    void OnShow() override;

    // Fills the rows from the rights indexed by post (nothing for null).
    void Fill(const GANG_STORE_RIGHT* rights);
    // Every box cleared and every row emptied.
    void ClearRows();
    // The six requests, then the dialog hides.
    void Send();
    void UpdateLeaderControls();

    CHUDCheckBox* GetCheck(int32_t row) const { return row >= 0 && row < kRows ? m_pChk[row] : nullptr; }
    GangRightsRow* GetRow(int32_t row) const { return row >= 0 && row < kRows ? m_pRows[row] : nullptr; }
    CHUDButton* GetOkButton() const { return m_pBtnOK; }
    CHUDButton* GetCancelButton() const { return m_pBtnCancel; }

protected:
    bool Bound() const { return m_pBtnCancel != nullptr; }
    // "DlgGangStorage_MoneyRightSet" or "DlgGangStorage_ItemRightSet".
    virtual const char* Prefix() const = 0;
    virtual const char* SourceFile() const = 0;
    virtual GangRightsRow* CreateRow() = 0;
    // One row's request.
    virtual void SendRow(uint32_t post, int32_t devotion, int32_t quota) = 0;

private:
    void OnCheck(CHUDMessage* message);

    CHUDWindow* m_pFrm = nullptr;
    CHUDWindow* m_pFrm2 = nullptr;
    CHUDLabel* m_pLbl = nullptr;
    CHUDButton* m_pBtnClose = nullptr;
    CHUDWindow* m_pHolders[kRows] = {};
    CHUDCheckBox* m_pChk[kRows] = {};
    GangRightsRow* m_pRows[kRows] = {};
    CHUDButton* m_pBtnOK = nullptr;
    CHUDButton* m_pBtnCancel = nullptr;
};
