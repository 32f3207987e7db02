// The world info spec: takes the picked character into the world and out
// again, follows map changes and keeps the current map id and the maps whose
// data file is missing here.
#pragma once

#include "DataObject.h"

#include <cstdint>
#include <vector>

class CWorldInfoSpec : public CDataObject {
public:
    static constexpr uint32_t kNoWorldMap = 999;

    CWorldInfoSpec();
    ~CWorldInfoSpec() override;

    int OnRequest(uint32_t eventId, IMessageReader* reader) override;
    int OnRawPacket(uint32_t messageId, CPacketBuffer* buffer) override;

    virtual uint32_t GetMapTemplateId();

    // Instance maps carry their template id times 1000 below the million.
    static uint32_t TemplateIdOf(uint32_t mapId);

    void SetMapId(uint32_t mapId);
    uint32_t GetMapId() const { return m_MapId; }
    uint32_t GetConfirmedMapId() const { return m_ConfirmedMapId; }
    // True when the id is not on the list of maps whose data file is missing
    // here (the list ClientUnDownMap reports).
    bool LacksId(uint32_t mapId) const;
    int RunWorld(uint32_t mapId);
    // The maps of the map table whose "<name>.dat" does not open, each id
    // once in ascending order; a list that is not empty is announced with
    // INLMSG_BEGIN_TIMER4CHECK_MAP.
    virtual void BuildMissingMapList();
    const std::vector<uint32_t>& GetMissingMaps() const { return m_MissingMaps; }
    void SendMissingMaps();

private:
    static std::span<const SpecRoute> Routes();

    // Requests.
    int OnWorldEnterRequest(IMessageReader* reader);
    int OnLogoutRequest(IMessageReader* reader);
    int OnCancelLogoutRequest(IMessageReader* reader);
    int OnWorldLoading(IMessageReader* reader);
    int OnWorldPostLoading(IMessageReader* reader);
    int OnRezDownloaded(IMessageReader* reader);
    int OnNewMapFile(IMessageReader* reader);
    // Received messages.
    int OnLogoutNotify(CPacketBuffer* buffer);
    int OnLogoutCancelConfirm(CPacketBuffer* buffer);
    int OnWorldEnterConfirm(CPacketBuffer* buffer);
    int OnWorldEnterRejected(CPacketBuffer* buffer);
    int OnLogoutConfirm(CPacketBuffer* buffer);
    int OnWorldDisconnected(CPacketBuffer* buffer);
    int OnWorldLevel(CPacketBuffer* buffer);
    int OnResetStartPoint(CPacketBuffer* buffer);
    int OnGotoMap(CPacketBuffer* buffer);

    uint32_t m_ConfirmedMapId = 0;
    uint32_t m_MapId = kNoWorldMap;
    std::vector<uint32_t> m_MissingMaps;
};
