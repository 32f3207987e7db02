// The bulletin bar: one line between the portrait frame and the mini map on
// which the bulletins of list 0 scroll by one after another; timed ones are
// queued when their time comes.
#pragma once

#include <cstdint>
#include <deque>
#include <vector>

#include "HUDDialog.h"

class CHUDTicker;
class CTimer;
class IMessageReader;
struct BulletinEntry;

class DlgBulletin;
inline DlgBulletin* g_pDlgBulletin = nullptr;

class DlgBulletin : public CHUDDialog {
public:
    DlgBulletin();
    ~DlgBulletin() override;
    int OnInitDialog() override;
    void SetSize(const HUD_SIZE& size) override;

    void Place();
    void ShowNextBulletin();
    void ShowBulletin(const BulletinEntry& entry);
    void Refresh(uint32_t operation);
    void RebuildTimers();

    CHUDTicker* GetTicker() const { return m_pTicker; }
    int64_t GetCurrentId() const { return m_nCurrentId; }
    const std::deque<uint32_t>& GetQueue() const { return m_Queue; }
    size_t GetTimerCount() const { return m_Timers.size(); }

private:
    uint32_t OnDatalayerEvent(uint32_t eventId, IMessageReader* reader);
    const BulletinEntry* PopQueuedBulletin();
    const BulletinEntry* ChooseNext();
    void OnBulletinTimer(CTimer* timer);
    void DeleteTimers();

    CHUDTicker* m_pTicker = nullptr;
    int64_t m_nCurrentId = -1;
    std::vector<CTimer*> m_Timers;
    std::deque<uint32_t> m_Queue;
};
