// A row of the page rights dialog: the minimum devotion and the daily
// item quota of one post.
#pragma once

#include "GangRightsDialog.h"

class CHUDNumberEditBox;

class PnlGangStorageAuthoritySet : public GangRightsRow {
public:
    explicit PnlGangStorageAuthoritySet(CHUDContainer* parent) : GangRightsRow(parent) {}
    int OnInitPanel() override;

    int32_t GetDevotion() const override;
    int32_t GetQuota() const override;
    void SetDevotion(int32_t devotion) override;
    void SetQuota(int32_t quota) override;
    void Clear() override;

    CHUDNumberEditBox* GetDevotionEdit() const { return m_pEdtDevotion; }
    CHUDNumberEditBox* GetQuotaEdit() const { return m_pEdtPD; }

private:
    CHUDLabel* m_pLblDevotion = nullptr;
    CHUDLabel* m_pLblPD = nullptr;
    CHUDNumberEditBox* m_pEdtDevotion = nullptr;
    CHUDNumberEditBox* m_pEdtPD = nullptr;
};
