// The client's one entry point for invitations: it answers some at once
// from the player's options and team, shows one pop-up per type and inviter
// for the rest (one in all for instance calls), stacks the visible pop-ups
// at the bottom right of the world screen, turns the server's responses into
// system messages and closes the matching pop-up, and removes every pop-up
// at logout.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class DlgInvite;
class IMessageReader;
struct InviteRecord;

class CInviteMgr {
public:
    static CInviteMgr* GetInstance();

    virtual ~CInviteMgr();
    virtual bool ShowResponseMessage(int32_t type, int32_t result, const char* inviter, const char* responder);

    // Registers the Datalayer handler; 1.
    int Init();
    uint32_t OnEvent(uint32_t eventId, IMessageReader* reader);

    void HandleInvite(int32_t type, const char* name, const InviteRecord& record);
    void HandleResponse(int32_t type, int32_t result, const char* inviter, const char* responder);
    DlgInvite* GetOrCreatePopup(int32_t type, const char* name, bool hasReward);
    DlgInvite* FindPopup(int32_t type, const char* name, bool matchName) const;
    void ArrangePopups();
    void RemoveAllPopups();
    static bool HasActivityReward(uint32_t infoId, uint32_t typeId);
    static bool IsMyName(const char* name);

    // The social options page's switches.
    void SetOptions(bool rejectTeam, bool rejectTrade, bool autoAcceptTeam);
    bool IsRejectTeam() const { return m_bRejectTeam != 0; }
    bool IsRejectTrade() const { return m_bRejectTrade != 0; }
    bool IsAutoAcceptTeam() const { return m_bAutoAcceptTeam != 0; }

    const std::vector<DlgInvite*>& GetPopups() const { return m_vecPopups; }
    // A pop-up going away (with its screen) leaves the list.
    void Forget(DlgInvite* popup);

private:
    CInviteMgr() = default;
    static void SendAutoReply(uint8_t answer, int32_t type);

    std::vector<DlgInvite*> m_vecPopups;
    uint8_t m_bRejectTeam = 0;
    uint8_t m_bRejectTrade = 0;
    uint8_t m_bAutoAcceptTeam = 0;
};
