// The misc spec: the game's small features that have no spec of their own.
// It keeps the selected target and the display settings that decide which
// characters, partners and shadows are shown, the move mode and direction the
// client's player controller reports, the server's global variables, the
// spouse's position and the click statistics of the client's controls; it
// carries a dozen small requests to the game server and turns the server's
// small notices into client notifications.
#pragma once

#include "DataObject.h"

#include <cstdint>
#include <string>
#include <vector>

#include "ltbasedefs.h"

class CTimer;
class CPacketBuffer;
struct CHAR_DATA;

// The spouse's map key and position, from the server's last report.
struct SpousePosition {
    uint32_t nMapKey = 0;
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
};

class CMiscSpec : public CDataObject {
public:
    // Visibility mask bits; bits 3 and 5 belong to the client's option window.
    enum : uint32_t {
        kShowTeammates = 0x01,
        kShowClanOrGang = 0x02,
        kShowOthers = 0x04,
        kShowPlayers = 0x40,
    };
    static constexpr uint32_t kInitialShowMask = 111;
    // Shadow display bits: the player's own, other players', other NPCs'.
    enum : uint32_t { kShadowOwn = 1, kShadowOthers = 2, kShadowNpcs = 4 };
    static constexpr uint32_t kInitialShadowMode = 7;
    static constexpr uint32_t kStatPeriodMs = 60000;
    // Longest setting text the server keeps (its field holds 256 bytes).
    static constexpr size_t kMaxSettingText = 255;

    CMiscSpec();
    ~CMiscSpec() override;

    int OnRawPacket(uint32_t messageId, CPacketBuffer* buffer) override;
    int OnRequest(uint32_t eventId, IMessageReader* reader) override;
    // Stops the statistics timer; everything else stays.
    void Reset() override;
    void Clear() override;
    int OnPacket(uint32_t eventId, CPacketBuffer* buffer) override;

    // --- the client's operations ---------------------------------------------
    virtual uint64_t GetSelectedTargetId();
    // Plays the animation once on the local player, then its stand key.
    virtual void PlayAnimation(const char* name);
    virtual uint64_t GetOwnGfId();
    virtual uint64_t GetOwnKind12NpcId();
    virtual void SetPlayerDisplayMode(uint32_t mode);
    virtual int AlwaysFalse();
    virtual uint32_t GetDisplayModeBits(uint32_t mask);
    virtual bool IsCharacterShown(const CHAR_DATA* data);
    virtual bool IsCharacterIdShown(uint64_t id);
    virtual void SetModelShowMask(uint32_t mask);
    virtual void SetShowPartners(uint32_t flag);
    // The points of the local player's current path; empty without a player.
    virtual const std::vector<LTVector>& GetPlayerPath();
    virtual uint32_t GetMoveMode();
    virtual void SetMoveMode(uint32_t mode);
    virtual const LTVector* GetMoveDirection();
    // Stores the horizontal unit direction of a vector of length above 0.
    virtual void SetMoveDirection(const LTVector& direction);
    virtual bool IsNonNpcObject(uint64_t id);
    // The value of the first stored pair with the key; false (value left
    // alone) when there is none.
    virtual bool GetGlobalVar(uint8_t key, uint32_t& value);
    virtual const SpousePosition* GetSpousePosition();
    virtual int32_t CancelPlayerCast(int32_t reason);
    // True unless the grid path finder finds no path.
    virtual bool TestPath(const LTVector& from, const LTVector& to);

    // --- the module's own operations --------------------------------------------
    // Selecting 0 clears; selecting the selected id does nothing. 0 when the
    // object may not be selected (the old selection stays), else the send
    // result of CharacterSelectTarget.
    int SelectTarget(uint64_t id);
    int ClearTarget();
    void OnObjectDeleted(uint64_t id);
    // Applies the current visibility mask again (memberships changed).
    void RefreshVisibility();
    uint32_t HasModelShowBits(uint32_t bits) const { return m_ShowMask & bits; }
    // The server object manager keeps these ids here.
    void SetOwnGfId(uint64_t id) { m_OwnGfId = id; }
    void SetOwnKind12NpcId(uint64_t id) { m_Kind12NpcId = id; }
    uint32_t GetShowPartners() const { return m_ShowPartners; }

    // The console's requests: the latency probe ("TestNet"), the period of
    // the statistics timer in seconds ("StatTime"), a GM command ("Gm") and
    // a rebirth ("DoRebirth").
    int SendLatencyProbe(uint32_t requestId, uint32_t destServer);
    void SetStatPeriod(uint32_t seconds);
    int SendGmCommand(const char* text);
    int SendRebirthRequest(uint32_t choice);

    // One click of a control; the counts go to the server with the next
    // firing of the statistics timer.
    void CountUiClick(const std::string& name);
    // The statistics timer's work: sends the counts while the game connection
    // is open and empties them.
    void FlushClickStats(CTimer* timer);

private:
    struct ClickStat {
        std::string strName;
        uint32_t nCount = 0;
    };
    struct GlobalVar {
        uint8_t byKey = 0;
        uint32_t nValue = 0;
    };

    static std::span<const SpecRoute> Routes();

    // Requests.
    int OnRebirthRequest(IMessageReader* reader);
    int OnGuiControlRequest(IMessageReader* reader);
    int OnSelectTargetRequest(IMessageReader* reader);
    int OnGmCommandRequest(IMessageReader* reader);
    int OnAutoPathMapRequest(IMessageReader* reader);
    int OnEnterGuildBaseRequest(IMessageReader* reader);
    int OnNoblePrivilegeRequest(IMessageReader* reader);
    int OnOfflineExpRequest(IMessageReader* reader);
    int OnUiClickRequest(IMessageReader* reader);
    int OnStartUiClickStatRequest(IMessageReader* reader);
    int OnNearPlayersRequest(IMessageReader* reader);
    int OnSaveCharSettingRequest(IMessageReader* reader);
    int OnRankRewardRequest(IMessageReader* reader);
    int OnCharOperateRequest(IMessageReader* reader);
    // Received messages.
    int OnSystemError(CPacketBuffer* buffer);
    int OnRebirthConfirm(CPacketBuffer* buffer);
    int OnRebirthTime(CPacketBuffer* buffer);
    int OnGuiServerControl(CPacketBuffer* buffer);
    int OnTrigger(CPacketBuffer* buffer);
    int OnCoolInfo(CPacketBuffer* buffer);
    int OnLatencyRecord(CPacketBuffer* buffer);
    int OnItemOperate(CPacketBuffer* buffer);
    int OnClientParam(CPacketBuffer* buffer);
    int OnConsumeCardOpen(CPacketBuffer* buffer);
    int OnDrawLine(CPacketBuffer* buffer);
    int OnSpousePosition(CPacketBuffer* buffer);
    int OnGlobalVarList(CPacketBuffer* buffer);
    int OnDeathDropItem(CPacketBuffer* buffer);
    int OnRewardItemSprite(CPacketBuffer* buffer);
    int OnFastRide(CPacketBuffer* buffer);
    int OnRebirthInfo(CPacketBuffer* buffer);
    int OnOfflineExp(CPacketBuffer* buffer);
    int OnOfflineExpResult(CPacketBuffer* buffer);
    int OnNearPlayers(CPacketBuffer* buffer);
    int OnCharSettings(CPacketBuffer* buffer);

    // Shows the target's model in the target window.
    void ShowTargetModel(uint64_t id);

    uint64_t m_SelectedTargetId = 0;
    uint64_t m_OwnGfId = 0;
    uint64_t m_Kind12NpcId = 0;
    uint32_t m_ShowMask = kInitialShowMask;
    uint32_t m_ShowPartners = 1;
    uint32_t m_ShadowMode = kInitialShadowMode;
    uint32_t m_MoveMode = 0;
    LTVector m_MoveDirection;
    std::vector<GlobalVar> m_GlobalVars;
    SpousePosition m_SpousePosition;
    std::vector<ClickStat> m_ClickStats;
    CTimer* m_pStatTimer = nullptr;
};
