// The client's map manager. It knows the current map, where the player
// stands (the mini map shows it), and the shown map, the one the big map
// displays; it switches the big-map screen, turns map clicks into moves,
// keeps the player's marker, heading and automatic path on both maps every
// frame, and keeps the markers of the other game objects both maps show:
// team members, the spouse, the map's fixed NPCs, NPC quest states,
// acceptable and own quests, PvP contest points, and the big map's tracked
// target, teleport record and hang-up place. The markers belong to the map
// controls; the manager keeps each object's pair of them.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <DataRecords.h>

#include "HUDGeometry.h"
#include "HUDMap.h"
#include "MapCoordinates.h"
#include "ltbasedefs.h"

class IHUDTips;
class IMessageReader;
struct HUDBGStyle;

// The world map and the record that stands for no map.
constexpr uint32_t kWorldMapRecord = 998;
constexpr uint32_t kNoMapRecord = 999;
// The picture of a map without its own.
constexpr int32_t kMapFallbackPicture = 1000423;

// The marker pair of one game object; the key is its id (a 64-bit object id
// in two words, or a 32-bit id and 0).
struct MapMarkEntry {
    uint32_t nKey[2] = {0, 0};
    MapMarker* pMini = nullptr;
    MapMarker* pBig = nullptr;
};

// The marker pair of a fixed NPC of a map.
struct MapNpcMarkEntry {
    const MapNpcTemplate* pRecord = nullptr;
    MapMarker* pMini = nullptr;
    MapMarker* pBig = nullptr;
};

// An NPC's quest state as the server reported it.
struct NpcQuestState {
    uint64_t nNpcId = 0;
    uint32_t nKind = 0;
    LTVector Position;
};

// A quest the player can accept, at its accepting NPC's place.
struct AcceptableQuest {
    uint32_t nQuestId = 0;
    uint32_t nKind = 0;
    LTVector Position;
    uint32_t nMapId = 0;
};

class CMapMgr {
public:
    // Made on first use; DestroyInstance (module unload) frees it.
    static CMapMgr* GetInstance();
    static void DestroyInstance();
    virtual ~CMapMgr();

    // The notifications, once the world screen exists; 1 in every case.
    int32_t Subscribe();
    uint32_t OnEvent(uint32_t eventId, IMessageReader* reader);

    // The player's map and the big map's, as records of map id 0 before
    // the first; the map key last applied.
    const MapData* GetSavedMapRecord() const { return &m_CurrentMap; }
    const MapData* GetShownMapRecord() const { return &m_ShownMap; }
    uint32_t GetCurrentMapKey() const { return m_nCurrentKey; }
    // The width and height of each map's picture; 0, 0 without one.
    HUD_SIZE GetCurrentPictureSize() const;
    HUD_SIZE GetShownPictureSize() const;

    // "IDS_DLG_BIGMAP_FMT_COORDINATE" with the coordinates of a point of
    // the shown map.
    std::u16string GetCoordinateText(const HUD_POSITION& point) const;
    std::u16string GetCoordinateText(int32_t x, int32_t y) const { return GetCoordinateText(HUD_POSITION(x, y)); }
    bool IsBigMapShown() const;
    // On: the big-map screen, showing the map (the current one without a
    // record). Off: the world screen, without the tracked target.
    int32_t ShowBigMap(int32_t show, const MapData* record = nullptr);
    // The map on the big map, with its markers.
    void ShowMap(const MapData* record);
    // The player's map: nothing for the key last applied.
    void SetCurrentMap(const MapData& record, uint32_t key);
    void SetCurrentMapById(uint32_t mapId, uint32_t id, uint32_t line);

    int32_t AutoPathTo(int32_t mode, const LTVector& position, int32_t value);
    // A click on the current map; the move's result.
    int32_t MoveToMapPoint(const HUD_POSITION& point);
    int32_t MoveToMapPoint(int32_t x, int32_t y) { return MoveToMapPoint(HUD_POSITION(x, y)); }
    // The kinds both maps show.
    void SetTypeMask(uint32_t mask);
    // Every frame.
    void UpdateSelf();
    // The automatic path on the chosen maps: drawn, trimmed to what is left,
    // and stopped.
    void ShowRoute(bool big, bool mini);
    void TrimRoute(bool big, bool mini);
    void StopAutoPath();
    bool IsAutoPathActive() const { return m_nAutoPath != 0; }

    // The big map's single markers: the place the player is sent to, a
    // teleport record's place, an item's place of use.
    void ShowTrackTarget(const LTVector& position, const std::u16string& text);
    void ShowTransportMarker(const LTVector& position, const std::u16string& name);
    void ShowHangupMarker(const LTVector& position);

    // Map keys against the player's line and map.
    bool KeyBelongsToPlayerLine(uint32_t key) const;
    bool KeyLiesOnMap(uint32_t key, const MapData& map) const;

    // What the manager keeps, for its owners' checks.
    const std::vector<MapMarkEntry>& GetTeamEntries() const { return m_Team; }
    const std::vector<MapMarkEntry>& GetNpcStateEntries() const { return m_NpcStateEntries; }
    const std::vector<MapMarkEntry>& GetAcceptableEntries() const { return m_AcceptableEntries; }
    const std::vector<MapMarkEntry>& GetOwnQuestEntries() const { return m_OwnQuestEntries; }
    const std::vector<MapMarkEntry>& GetPvpEntries() const { return m_PvpEntries; }
    const std::vector<MapNpcMarkEntry>& GetMapNpcEntries() const { return m_MapNpcs; }
    const std::vector<NpcQuestState>& GetNpcQuestStates() const { return m_NpcStates; }
    const std::vector<AcceptableQuest>& GetAcceptableQuests() const { return m_Acceptable; }
    MapMarker* GetSelfMarker(bool big) const { return big ? m_pSelfBig : m_pSelfMini; }
    MapMarker* GetSpouseMarker(bool big) const { return big ? m_pSpouseBig : m_pSpouseMini; }
    MapMarker* GetTrackTargetMarker() const { return m_pTrackTarget; }
    MapMarker* GetTransportMarker() const { return m_pTransport; }
    MapMarker* GetHangupMarker() const { return m_pHangup; }

private:
    CMapMgr();
    CMapMgr(const CMapMgr&) = delete;
    CMapMgr& operator=(const CMapMgr&) = delete;

    enum class EMap { Mini, Big };

    // The map's record, picture size and whether its window exists.
    const MapData& RecordOf(EMap map) const { return map == EMap::Big ? m_ShownMap : m_CurrentMap; }
    HUD_SIZE PictureOf(EMap map) const { return map == EMap::Big ? GetShownPictureSize() : GetCurrentPictureSize(); }
    static bool HasMap(EMap map);
    HUD_POSITION PointOn(EMap map, const LTVector& position) const;
    HUD_POSITION DisplayOn(EMap map, const LTVector& position) const;
    bool ShownIsCurrent() const { return m_ShownMap.nMapId == m_CurrentMap.nMapId; }

    // Marker calls on one map; null markers and missing windows are passed
    // over.
    static MapMarker* AddMarker(EMap map, const HUD_POSITION& point, uint32_t kind);
    static void RemoveMarker(EMap map, MapMarker*& marker);
    static void MoveMarker(EMap map, MapMarker* marker, const HUD_POSITION& point);
    static void SetMarkerTipText(EMap map, MapMarker* marker, const std::u16string& text);
    static void SetMarkerName(EMap map, MapMarker* marker, const std::u16string& name);
    static void SetMarkerIcon(EMap map, MapMarker* marker, int32_t style);
    static void SetMarkerSprite(EMap map, MapMarker* marker, const char* sprite);
    static void SetMarkerDir(EMap map, MapMarker* marker, int32_t heading);
    static int32_t SetMarkerTips(EMap map, MapMarker* marker, IHUDTips* tips);
    // Moved when it exists, else added.
    void PlaceMarker(EMap map, MapMarker*& marker, const HUD_POSITION& point, uint32_t kind);
    static MapMarker*& MarkerOn(EMap map, MapMarkEntry& entry) { return map == EMap::Big ? entry.pBig : entry.pMini; }

    bool ReadPlayer(LTVector& position, LTRotation& rotation) const;
    void PlaceSelf(bool big, bool mini);
    // The automatic path as map points of the current map, from the
    // player on; built in the kept scratch.
    const std::vector<HUD_POSITION>& BuildRoute() const;
    void RemoveAllMarkers(EMap map);
    void PlaceAllMarkers(EMap map);
    static HUDBGStyle* AcquirePicture(const MapData& record);

    // --- the markers of the other objects -----------------------------------
    uint32_t OnAcceptableQuests(IMessageReader* reader);
    uint32_t OnQuestsChanged();
    uint32_t OnSpousePosition();
    uint32_t OnTeamPlayer(IMessageReader* reader);
    uint32_t OnRemoveTeamPlayer(IMessageReader* reader);
    uint32_t OnClearTeam();
    uint32_t OnNpcQuestState(IMessageReader* reader);
    uint32_t OnRemoveNpcQuestState(IMessageReader* reader);
    uint32_t OnPvpPoints(IMessageReader* reader);
    uint32_t OnCharStatus(IMessageReader* reader);

    void PlaceSpouse(EMap map, bool named);
    void RemoveSpouse();
    void PlaceTeam(EMap map);
    void PlaceTeamSprites();
    void PlaceNpcStates(EMap map);
    void PlaceAcceptable(EMap map);
    void PlaceOwnQuests(EMap map);
    void PlaceMapNpcs(EMap map);
    void PlacePvpPoints(EMap map, bool both);
    void PlaceBigSingle(MapMarker*& marker, const LTVector& position, uint32_t kind);
    MapMarkEntry& FindOrAddEntry(std::vector<MapMarkEntry>& list, uint32_t key0, uint32_t key1);
    static void DropEntryMarkers(MapMarkEntry& entry);

    MapData m_ShownMap{};
    MapData m_CurrentMap{};
    uint32_t m_nCurrentKey = 0;
    HUDBGStyle* m_pShownPicture = nullptr;
    HUDBGStyle* m_pCurrentPicture = nullptr;
    int32_t m_nSubscribed = 0;
    int32_t m_nAutoPath = 0;

    std::vector<MapNpcMarkEntry> m_MapNpcs;
    // Buffers the map NPCs' tips are written in, kept for their capacity.
    std::u16string m_NpcTipText;
    std::u16string m_NpcTipLine;
    std::string m_NpcTipNarrow;
    std::vector<NpcQuestState> m_NpcStates;
    std::vector<AcceptableQuest> m_Acceptable;
    std::vector<MapMarkEntry> m_Team;
    std::vector<MapMarkEntry> m_NpcStateEntries;
    std::vector<MapMarkEntry> m_AcceptableEntries;
    std::vector<MapMarkEntry> m_OwnQuestEntries;
    std::vector<MapMarkEntry> m_PvpEntries;

    MapMarker* m_pSelfMini = nullptr;
    MapMarker* m_pSelfBig = nullptr;
    MapMarker* m_pSpouseMini = nullptr;
    MapMarker* m_pSpouseBig = nullptr;
    MapMarker* m_pTrackTarget = nullptr;
    MapMarker* m_pTransport = nullptr;
    MapMarker* m_pHangup = nullptr;

    // UpdateSelf's last point and heading.
    HUD_POSITION m_LastPoint;
    int32_t m_nLastHeading = 0;
    // The heading worked out from the player's rotation, kept with that
    // rotation: a player standing or walking straight keeps it from frame
    // to frame, and it is worked out again on the frame the rotation changes.
    LTRotation m_HeadingRotation;
    int32_t m_nHeadingOfRotation = 0;
    bool m_bHeadingKnown = false;
    // The route's scratch, kept between frames.
    mutable std::vector<HUD_POSITION> m_Route;
};

// Installs the manager as the client shell's map service, and removes it.
void BindMapWindows();
void UnbindMapWindows();
