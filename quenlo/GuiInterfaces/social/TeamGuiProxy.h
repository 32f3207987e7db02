// The team member frames: up to five frames beside the screen's left edge,
// one per other member of the player's team, in team order, with portrait,
// name and VIP titles, level, health and mana, twelve buffs and twelve
// debuffs, the offline and instance-queue marks and the chat bubble, plus
// the leader flag. The frames mirror the team spec; the window keeps only
// which member each frame shows. A left click targets the member, a right
// click opens the team menu ("MenuTeamLeader.xml").
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "HUDDialog.h"

class CHUDBlank;
class CHUDLabel;
class CHUDMenu;
class CHUDMessage;
class CHUDPicture;
class CHUDProgressBar;
class CHUDRadioButton;
class CHUDSlot;
class CHUDWindow;
class DlgTeamMemberName;
class DlgTeamPop;
class IMessageReader;
struct BuffTemplate;
struct TEAM_MEMBER;

// True for no template or a template without icon (nIconPath 0): such buffs
// get no slot in the buff rows.
bool IsBuffWithoutIcon(const BuffTemplate* buff);
// The member stands within 5000 units of the player on the ground plane,
// in the same instance, or on the player's line outside instances.
bool IsTeamMemberNear(const TEAM_MEMBER& member);
// The social options page's team-bubble switch ("ShowTeamBubble").
void SetTeamBubbles(bool on);

class TeamGuiProxy;
// The team frames while they exist (the option pages and the client shell
// reach them here).
inline TeamGuiProxy* g_pTeamGuiProxy = nullptr;

class TeamGuiProxy : public CHUDDialog {
public:
    // Render returns at once while the dialog is hidden (DialogFactory.h).
    using DrawsNothingWhileHiddenClass = TeamGuiProxy;

    static constexpr int32_t kFrameCount = 5;
    static constexpr int32_t kBuffSlots = 12;
    // A member within this squared ground distance (5000 units) is near.
    static constexpr float kNearDistanceSquared = 25000000.0f;
    static constexpr uint32_t kBubbleMs = 5000;
    static constexpr int32_t kStyleNear = 100063;
    static constexpr int32_t kStyleFar = 100162;

    // The menu's commands, by item id.
    enum EMenuItem : int32_t {
        kMenuTitle = 0,
        kMenuHandOver = 1,
        kMenuKick = 2,
        kMenuWhisper = 3,
        kMenuAddFriend = 4,
        kMenuTrade = 6,
        kMenuSocietyChat = 7,
        kMenuView = 8,
        kMenuCopyName = 9,
        kMenuBlock = 10,
        kMenuSwitchLine = 12,
        kMenuTransport = 13,
    };

    struct MemberCtrl {
        uint32_t nMemberId = 0;
        CHUDRadioButton* pCtlRbtnMember = nullptr;
        CHUDRadioButton* pCtlRbtnNameBack = nullptr;
        CHUDWindow* pCtlSltIcon = nullptr;
        CHUDPicture* m_pPicOffline = nullptr;
        CHUDPicture* m_pPicInstancQueue = nullptr;
        CHUDProgressBar* pCtlPrgBarHP = nullptr;
        CHUDProgressBar* pCtlPrgBarMP = nullptr;
        CHUDLabel* pCtlLblLevel = nullptr;
        CHUDSlot* pDBuff[kBuffSlots] = {};
        CHUDSlot* pBuff[kBuffSlots] = {};
        DlgTeamMemberName* pNamePanel = nullptr;
        DlgTeamPop* pBubble = nullptr;
        CHUDWindow* m_pBnkChatPos = nullptr;
        // The icon's grey cover of a far member.
        bool bIconCovered = false;
    };

    TeamGuiProxy();
    ~TeamGuiProxy() override;

    int OnInitDialog() override;
    int Render(CHUDRenderMessage* message) override;
    void OnLButtonDown(CHUDMouseMessage* message) override;
    void OnRButtonDown(CHUDMouseMessage* message) override;

    uint32_t OnEvent(uint32_t eventId, IMessageReader* reader);

    // Empties every frame; the window's visibility stays.
    void Reset();
    // Fills the frames from the team spec and shows the window when the
    // team has members.
    void Rebuild();
    // The figures of every member (not names, icons, buffs or the offline
    // mark).
    void RefreshValues();
    void UpdateBuffs(uint32_t memberId);
    // The near or far look of every shown frame, in order, up to the first
    // empty one.
    void UpdateAllNearStates();
    void UpdateNearState(uint32_t memberId);
    void OnMenuCommand(int32_t itemId);
    void SetShowBubble(bool show) { m_bShowBubble = show; }
    bool GetShowBubble() const { return m_bShowBubble; }

    const MemberCtrl& GetFrame(int32_t index) const { return m_Members[index]; }
    int32_t GetSelected() const { return m_nSelected; }
    CHUDMenu* GetMenu() const { return m_pMenu; }
    CHUDPicture* GetLeaderFlag() const { return m_pPicLeaderFlag; }

private:
    struct ChatLogEntry {
        uint32_t nMemberId = 0;
        uint32_t nArrival = 0;
        std::string strText;
    };

    bool BindFrame(int32_t index);
    void ShowFrame(int32_t index, bool show);
    void ClearBuffSlots(MemberCtrl& frame);
    void FillFrameValues(MemberCtrl& frame, const TEAM_MEMBER& member);
    void UpdateNearState(const TEAM_MEMBER& member, MemberCtrl& frame);
    void UpdateLeaderFlag();
    void OnTeamChat(IMessageReader* reader);
    void ShowBubble(int32_t index, const std::string& text, uint32_t durationMs);
    int32_t FrameOf(uint32_t memberId) const;
    int32_t HitTest(const HUD_POSITION& point, HUD_RECT* hitRect);
    void PrepareMenu(int32_t index);
    // The selected frame's name, empty without one.
    std::string SelectedName() const;
    const TEAM_MEMBER* SelectedMember() const;

    MemberCtrl m_Members[kFrameCount];
    CHUDMenu* m_pMenu = nullptr;
    CHUDPicture* m_pPicLeaderFlag = nullptr;
    int32_t m_nSelected = -1;
    uint32_t m_clrFar = 0xFF777777u;
    std::vector<ChatLogEntry> m_vecChatLog;
    bool m_bShowBubble = true;
};

// The team frames' service for the client shell, installed when the module
// loads.
void BindTeamWindows();
void UnbindTeamWindows();
