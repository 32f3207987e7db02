// The client's alerts and pack-file checks: a full-screen effect while the
// player is dead and for three seconds after a harmful spell, a flashing
// taskbar button while the game window is in the background, the alert
// sound; and, while the server asks for it, a re-read every ten minutes of
// the resource packs the background downloader has finished, reporting new
// map packs and downloaded resources to the server. It also reports clicks
// on controls marked for click statistics.
#pragma once

#include <cstdint>
#include <istream>
#include <memory>
#include <string>
#include <vector>

#include "KyvTime.h"

class IMessageReader;
class CHUDWindow;
struct PackRezFile;

class CClientAlertMgr {
public:
    static constexpr int32_t kDeadEffect = 60;
    static constexpr int32_t kHarmfulSpellEffect = 62;
    static constexpr int32_t kAlertSound = 10874;
    static constexpr uint32_t kCheckPeriodMs = 600000;
    static constexpr uint32_t kAlertMs = 3000;
    static constexpr const char* kPackListFile = "KyvPackFiles.txt";

    CClientAlertMgr();
    ~CClientAlertMgr();
    CClientAlertMgr(const CClientAlertMgr&) = delete;
    CClientAlertMgr& operator=(const CClientAlertMgr&) = delete;

    uint32_t OnEvent(uint32_t eventId, IMessageReader* reader);
    void OnPlayerDead();
    void OnHarmfulSpell();
    void StopAlertSound();
    void StopCheckTimer();
    void CheckPackFiles();
    void NotifyNewPackFile(const std::string& name);
    void ReportRezDownloaded(const PackRezFile& record);
    // The clicks of every control, handed on by the GUI root's window-event
    // hook.
    static void OnControlClicked(CHUDWindow* control, int32_t value);

    CTimer* GetCheckTimer() const { return m_pCheckTimer.get(); }
    CTimer* GetAlertTimer() const { return m_pAlertTimer.get(); }
    const std::vector<std::string>& GetKnownPacks() const { return m_KnownPacks; }

private:
    void OnCheckTimer(CTimer* timer) { (void)timer, CheckPackFiles(); }
    void OnAlertTimer(CTimer* timer);

    std::unique_ptr<CTimer> m_pCheckTimer;
    std::unique_ptr<CTimer> m_pAlertTimer;
    std::vector<std::string> m_KnownPacks;
};

// The manager while the game screens exist: the world screen makes it with
// the arena state list and deletes it with itself.
extern CClientAlertMgr* g_pClientAlertMgr;

// The lines of the pack list: read into a 512-byte buffer, a line too long
// for it ends the reading.
std::vector<std::string> ReadPackFileLines(std::istream& in);
// The entries of 'current' that the ordered difference with 'known' leaves.
std::vector<std::string> NewPackEntries(const std::vector<std::string>& current,
                                        const std::vector<std::string>& known);
