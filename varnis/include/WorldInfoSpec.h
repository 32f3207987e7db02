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

    int OnRequest(uint32_t eventId, IMessageReader* reader) override;
    int OnRawPacket(uint32_t messageId, CPacketBuffer* buffer) override;

    virtual uint32_t GetMapTemplateId();

    // Instance maps carry their template id times 1000 below the million.
    static uint32_t TemplateIdOf(uint32_t mapId);

    void SetMapId(uint32_t mapId);
    uint32_t GetMapId() const { return m_MapId; }
    uint32_t GetConfirmedMapId() const { return m_ConfirmedMapId; }
    bool IsMapAvailable(uint32_t templateId) const;
    int RunWorld(uint32_t mapId);
    virtual void BuildMissingMapList();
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
