// A row of the bank rights dialog: the minimum devotion and the daily
// money quota of one post, the quota entered as ding, liang and wen.
#pragma once

#include "GangRightsDialog.h"

class CHUDNumberEditBox;

class PnlGangBankAuthoritySet : public GangRightsRow {
public:
    explicit PnlGangBankAuthoritySet(CHUDContainer* parent) : GangRightsRow(parent) {}
    int OnInitPanel() override;

    int32_t GetDevotion() const override;
    int32_t GetQuota() const override;
    void SetDevotion(int32_t devotion) override;
    void SetQuota(int32_t quota) override;
    void Clear() override;

    CHUDNumberEditBox* GetDevotionEdit() const { return m_pEdtDevotion; }
    CHUDNumberEditBox* GetDingEdit() const { return m_pEdtDing; }
    CHUDNumberEditBox* GetLiangEdit() const { return m_pEdtLiang; }
    CHUDNumberEditBox* GetWenEdit() const { return m_pEdtWen; }

private:
    CHUDLabel* m_pLblDevotion = nullptr;
    CHUDLabel* m_pLblPD = nullptr;
    CHUDNumberEditBox* m_pEdtDevotion = nullptr;
    CHUDNumberEditBox* m_pEdtDing = nullptr;
    CHUDNumberEditBox* m_pEdtLiang = nullptr;
    CHUDNumberEditBox* m_pEdtWen = nullptr;
    CHUDLabel* m_pLblDing = nullptr;
    CHUDLabel* m_pLblLiang = nullptr;
    CHUDLabel* m_pLblWen = nullptr;
};
