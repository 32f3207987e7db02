// The PvP revenge list: the incidents the server reported to the player's
// gang, newest first, each with a button to view the player and one to be
// transported to the scene. It mirrors the revenge spec's records; the
// chat's transport links come here through g_pDlgPVPRevenge.
#pragma once

#include <cstdint>

#include "HUDDialog.h"

class CHUDButton;
class CHUDLVItem;
class CHUDListView;
class CHUDTimerLabel;
class IMessageReader;
struct PvpRevengeEntry;

class DlgPVPRevenge;
inline DlgPVPRevenge* g_pDlgPVPRevenge = nullptr;

class DlgPVPRevenge : public CHUDDialog {
public:
    // A record stays usable this many seconds after its incident.
    static constexpr uint32_t kUsableSeconds = 300;
    static constexpr uint32_t kCoolDownSeconds = 120;
    static constexpr int32_t kColumnTime = 4;
    static constexpr int32_t kColumnTransport = 6;

    DlgPVPRevenge();
    ~DlgPVPRevenge() override;
    int OnInitDialog() override;
    void OnShow() override;
    void OnKeyDown(CHUDKeyMessage* message) override;

    // Acts as the transport button of the row holding the record id;
    // nothing when no row holds it.
    void TransportByRecordId(uint32_t recordId);
    void RebuildRows();
    void AddNewestRow(uint32_t dropped);
    void RefreshTransportButtons();

    CHUDListView* GetList() const { return m_pLstRevengeRecord; }
    CHUDTimerLabel* GetTimerLabel() const { return m_pLblCD; }
    // The transport button of the row (display order); null outside.
    CHUDButton* GetTransportButton(int32_t rowIndex) const;
    CHUDButton* GetViewButton(int32_t rowIndex) const;
    uint32_t GetServerTime() const { return m_nServerTime; }
    uint32_t GetPendingRecord() const { return m_nPendingRecord; }

private:
    void AddRow(const PvpRevengeEntry& entry);
    void OnTransportClick(uint32_t recordId);
    static void SendTransport(uint32_t recordId);
    uint32_t OnEvent(uint32_t eventId, IMessageReader* reader);

    CHUDListView* m_pLstRevengeRecord = nullptr;
    CHUDButton* m_pBtnTransmit = nullptr;
    CHUDButton* m_pBtnObserver = nullptr;
    CHUDButton* m_pBtnHelp = nullptr;
    CHUDButton* m_pBtnClose = nullptr;
    CHUDTimerLabel* m_pLblCD = nullptr;
    uint32_t m_nServerTime = 0;
    uint32_t m_nPendingRecord = 0;
    int32_t m_nNextRowId = 1;
};
