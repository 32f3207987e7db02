// The bank rights dialog of the gang storehouse: per post, whether members
// may withdraw money, the devotion they need and their daily quota in wen.
// Opened by the storehouse window's rights button; its rows follow the
// storehouse header whether it is shown or not.
#pragma once

#include <cstdint>

#include "GangRightsDialog.h"

class IMessageReader;

class DlgGangBankAuthority;
inline DlgGangBankAuthority* g_pDlgGangBankAuthority = nullptr;

class DlgGangBankAuthority : public GangRightsDialog {
public:
    DlgGangBankAuthority();
    ~DlgGangBankAuthority() override;

protected:
    const char* Prefix() const override { return "DlgGangStorage_MoneyRightSet"; }
    const char* SourceFile() const override { return "DlgGangBankAuthority.cpp"; }
    GangRightsRow* CreateRow() override;
    void SendRow(uint32_t post, int32_t devotion, int32_t quota) override;

private:
    void Refill();
    uint32_t OnEvent(uint32_t eventId, IMessageReader* reader);
};
