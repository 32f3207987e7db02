// The middle-screen prompt: short messages that appear in the middle of the
// screen, stay and fade (a roller). Other windows add texts through
// g_pDlgMiddlePrompt (AddMessage); the game server's middle prompts, fixed
// bulletins, system bulletins and the timed bulletins of list 1 arrive by
// notification and timer. A system bulletin may also go to the system
// prompt and the chat.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "HUDDialog.h"

class CHUDRoller;
class CTimer;
class IMessageReader;

class DlgMiddlePrompt;
inline DlgMiddlePrompt* g_pDlgMiddlePrompt = nullptr;

class DlgMiddlePrompt : public CHUDDialog {
public:
    DlgMiddlePrompt();
    ~DlgMiddlePrompt() override;
    int OnInitDialog() override;

    void AddMessage(const std::u16string& text, uint32_t colour);
    void AddMessageA(const char* text, uint32_t colour);

    CHUDRoller* GetRoller() const { return m_pRoller; }
    size_t GetTimerCount() const { return m_Timers.size(); }

private:
    uint32_t OnDatalayerEvent(uint32_t eventId, IMessageReader* reader);
    void OnMiddlePrompt(IMessageReader* reader);
    void OnFixBulletin(IMessageReader* reader);
    void OnSystemBulletin(IMessageReader* reader);
    void OnBulletinUpdate();
    void DeleteTimers();
    void OnTimer(CTimer* timer);

    CHUDRoller* m_pRoller = nullptr;
    std::vector<CTimer*> m_Timers;
};

// Every CR LF pair becomes two blanks.
void ReplaceLineBreaks(std::u16string& text);
