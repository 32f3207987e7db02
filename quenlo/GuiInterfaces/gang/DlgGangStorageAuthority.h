// The page rights dialog of the gang storehouse: per post, whether members
// may take items from one page, the devotion they need and their daily
// item quota. A page's rights button sets the page and shows it.
#pragma once

#include <cstdint>

#include "GangRightsDialog.h"

class IMessageReader;

class DlgGangStorageAuthority;
inline DlgGangStorageAuthority* g_pDlgGangStorageAuthority = nullptr;

class DlgGangStorageAuthority : public GangRightsDialog {
public:
    DlgGangStorageAuthority();
    ~DlgGangStorageAuthority() override;

    // Remembers the page and fills the rows from its record.
    void SetPage(uint16_t pageKey);
    uint16_t GetPageKey() const { return m_nPageKey; }

protected:
    const char* Prefix() const override { return "DlgGangStorage_ItemRightSet"; }
    const char* SourceFile() const override { return "DlgGangStorageAuthority.cpp"; }
    GangRightsRow* CreateRow() override;
    void SendRow(uint32_t post, int32_t devotion, int32_t quota) override;

private:
    uint32_t OnEvent(uint32_t eventId, IMessageReader* reader);

    uint16_t m_nPageKey = 0;
};
