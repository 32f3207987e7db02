// The map manager's markers of other game objects: team members, the
// spouse, the map's fixed NPCs, NPC quest states, acceptable and own quests,
// PvP contest points and the big map's single markers.
#include "CMapMgr.h"

#include <bit>
#include <cstdio>
#include <cstring>

#include <WorldRecords.h>

#include "CharData.h"
#include "DataTemplate.h"
#include "HUDRes.h"
#include "HUDRichTips.h"
#include "HUDStringTable.h"
#include "KyvCodePage.h"
#include "KyvFormat.h"
#include "KyvText.h"
#include "MiscSpec.h"
#include "MissionManage.h"
#include "ObjectBankMgr.h"
#include "PVPContestDAO.h"
#include "RichTextBuilder.h"
#include "RichTextMarkup.h"
#include "RouteFinder.h"
#include "ServerObjectMgr.h"
#include "SpecPointers.h"
#include "SystemInfoSpec.h"
#include "TeamManage.h"
#include "iltmessage.h"

namespace {

constexpr const char* kMarkSpriteSelf = "HUD\\Sprite\\MapSignSpr\\MapSignSprSelf.spr";
constexpr const char* kMarkSpriteParty = "HUD\\Sprite\\MapSignSpr\\MapSignSprParty.spr";
// Map NPCs of this kind are drawn on the big map only.
constexpr uint32_t kMarkBigMapOnlyNpcKind = 0x8000;

// The icon of a point by kind (row) and state (column); -1 keeps the
// kind's own picture.
constexpr int32_t kPvpIcons[3][5] = {
    {-1, -1, -1, -1, -1},
    {-1, 2114, 2115, 2118, 2119},
    {-1, 2146, 2147, 2150, 2151},
};
constexpr int32_t kPvpTipWidth = 200;
constexpr int32_t kPvpTipFrame = 1005;
constexpr uint32_t kPvpTipPositionColour = 0xFFB7A979;

// Decodes a character field of a fixed size. strnlen stops at 'size', so a field filled to its
// last byte without a terminator is still read within its bounds, and a shorter one ends at its
// zero.
std::u16string MarkWide(const char* text, size_t size)
{
    std::u16string wide;
    MultiByteToWide(std::string(text, strnlen(text, size)).c_str(), wide, true);
    return wide;
}

// The player's character data, or null before the server object manager exists; callers test the
// result or hand it to MarkSpouseId, which takes null.
const CHAR_DATA* MarkPlayerData()
{
    return g_pServerObjectMgr ? g_pServerObjectMgr->GetPlayerCharData() : nullptr;
}

// An empty result is how the spouse handlers recognise a player without a spouse, so they test the
// name rather than the id.
std::string MarkSpouseName(const CHAR_DATA& data)
{
    return std::string(data.szSpouseName, strnlen(data.szSpouseName, sizeof(data.szSpouseName)));
}

// The spouse's character id; 0 without a spouse or character data.
uint32_t MarkSpouseId(const CHAR_DATA* data)
{
    return data ? data->nSpouseId : 0;
}

// The string table's format must take two integers and a wide string in this order: x, y, name.
// The coordinates are those of DisplayOn, the ones meant for reading, while the marker itself is
// placed with PointOn.
std::u16string MarkTeamTip(const HUD_POSITION& display, const std::u16string& name)
{
    std::u16string text;
    FormatW(text, GetHUDString("IDS_DLG_BIGMAP_FMT_TEAM").c_str(), display.x, display.y, name.c_str());
    return text;
}

// Picks the format text by marker kind and fills in x, y and the name. A kind outside the five
// quest kinds, such as the 0 of an unknown NPC state, gives an empty string, which PlaceAcceptable
// tests before it sets a tip.
std::u16string MarkQuestTip(uint32_t kind, const HUD_POSITION& display, const std::u16string& name)
{
    const char* key = nullptr;
    switch (kind) {
    case MMT_MISSION_SILVER_ACCEPT:
        key = "IDS_DLG_BIGMAP_FMT_MISSION_SILVER_ACCEPT";
        break;
    case MMT_MISSION_SILVER_COMPLETE:
        key = "IDS_DLG_BIGMAP_FMT_MISSION_SILVER_COMPLETE";
        break;
    case MMT_MISSION_BLUE:
        key = "IDS_DLG_BIGMAP_FMT_MISSION_BLUE";
        break;
    case MMT_MISSION_GOLDEN_ACCEPT:
        key = "IDS_DLG_BIGMAP_FMT_MISSION_GOLDEN_ACCEPT";
        break;
    case MMT_MISSION_GOLDEN_COMPLETE:
        key = "IDS_DLG_BIGMAP_FMT_MISSION_GOLDEN_COMPLETE";
        break;
    default:
        return std::u16string();
    }
    std::u16string text;
    FormatW(text, GetHUDString(key).c_str(), display.x, display.y, name.c_str());
    return text;
}

// The tip of a map NPC, written into 'text'; 'narrow' and 'line' are the
// caller's buffers, kept so that a map switch over hundreds of NPCs reuses
// them instead of taking new ones for each.
void MarkMapNpcTip(const HUD_POSITION& display, const MapNpcTemplate& record, std::u16string& text,
                   std::string& narrow, std::u16string& line)
{
    FormatW(text, GetHUDString("IDS_DLG_BIGMAP_FMT_FUNCNPC").c_str(), display.x, display.y);
    // Each field goes with its array size, since the record's texts are fixed arrays. Their order
    // here is the order of the tip's lines: name, title, level, description.
    const std::pair<const char*, size_t> lines[] = {{record.szName, sizeof(record.szName)},
                                                    {record.szTitle, sizeof(record.szTitle)},
                                                    {record.szLevel, sizeof(record.szLevel)},
                                                    {record.szDesc, sizeof(record.szDesc)}};
    for (const auto& part : lines) {
        const size_t length = strnlen(part.first, part.second);
        // An empty field is skipped before the line break is added, so it leaves no blank line. An
        // NPC with a name and a level but no title or description gets three lines: coordinates,
        // name, level.
        if (length == 0)
            continue;
        narrow.assign(part.first, length);
        line.clear();
        MultiByteToWide(narrow.c_str(), line, true);
        text.push_back(u'\n');
        text += line;
    }
}

// The marker kind of an NPC's quest state; 0 for none.
uint32_t MarkNpcStateKind(uint32_t state)
{
    switch (state) {
    case 1:
        return MMT_MISSION_SILVER_ACCEPT;
    case 2:
        return MMT_MISSION_SILVER_COMPLETE;
    case 3:
        return MMT_MISSION_BLUE;
    case 4:
        return MMT_MISSION_GOLDEN_ACCEPT;
    case 5:
        return MMT_MISSION_GOLDEN_COMPLETE;
    default:
        return 0;
    }
}

// The quest kinds PlaceNpcStates draws on the big map. Both silver kinds are missing, so there an
// NPC with state 1 or 2 is marked on the mini map only.
bool MarkIsBigMapKind(uint32_t kind)
{
    return kind == MMT_MISSION_BLUE || kind == MMT_MISSION_GOLDEN_ACCEPT || kind == MMT_MISSION_GOLDEN_COMPLETE;
}

// A picture id that names an item background or a background style.
bool MarkNamesPicture(int32_t id)
{
    CHUDRes* res = GetHUDRes();
    if (res->HasItemBG(id))
        return true;
    // The returned style's own id is compared too, so a style handed back under another id does
    // not count as a picture for this one.
    const HUDBGStyle* style = res->GetBGStyle(id);
    return style && style->id == id;
}

// The message carries a coordinate as the raw 32 bits of a float. The bits are reinterpreted, not
// converted: the word 0x3F800000 becomes 1.0.
float MarkFloat(uint32_t word)
{
    return std::bit_cast<float>(word);
}

// The rich text timer takes its texts as narrow strings, while the string table gives wide ones.
std::string MarkUtf8(const std::u16string& text)
{
    std::string utf8;
    KyvWideToUtf8(text.data(), text.size(), utf8);
    return utf8;
}

} // namespace

// ---------------------------------------------------------------------------
// Entries and removal
// ---------------------------------------------------------------------------

MapMarkEntry& CMapMgr::FindOrAddEntry(std::vector<MapMarkEntry>& list, uint32_t key0, uint32_t key1)
{
    // A linear search over both key words, so an id has one entry per list. A 64-bit id is split
    // low word first: 0x0000000100000002 is stored as {2, 1}. The returned reference points into
    // the vector, so another addition to the same list may invalidate it; callers finish with one
    // entry before they ask for the next.
    for (MapMarkEntry& entry : list)
        if (entry.nKey[0] == key0 && entry.nKey[1] == key1)
            return entry;
    MapMarkEntry& entry = list.emplace_back();
    entry.nKey[0] = key0;
    entry.nKey[1] = key1;
    return entry;
}

// Takes the markers off both maps but leaves the entry in its list. Whoever erases the entry must
// call this first, because the entry holds the manager's pointers to those markers.
void CMapMgr::DropEntryMarkers(MapMarkEntry& entry)
{
    RemoveMarker(EMap::Mini, entry.pMini);
    RemoveMarker(EMap::Big, entry.pBig);
}

// Clears one map and leaves the other alone. The entries stay in their lists with their keys, so a
// later PlaceAllMarkers fills the same pairs again instead of adding new ones.
void CMapMgr::RemoveAllMarkers(EMap map)
{
    for (std::vector<MapMarkEntry>* list :
         {&m_Team, &m_NpcStateEntries, &m_AcceptableEntries, &m_OwnQuestEntries, &m_PvpEntries})
        for (MapMarkEntry& entry : *list)
            RemoveMarker(map, MarkerOn(map, entry));
    for (MapNpcMarkEntry& entry : m_MapNpcs)
        RemoveMarker(map, map == EMap::Big ? entry.pBig : entry.pMini);
    // The track target, teleport and hang-up markers exist on the big map only. PlaceAllMarkers
    // does not put them back, so after this they return only through their own Show methods.
    if (map == EMap::Big) {
        RemoveMarker(map, m_pSelfBig);
        RemoveMarker(map, m_pSpouseBig);
        RemoveMarker(map, m_pTrackTarget);
        RemoveMarker(map, m_pTransport);
        RemoveMarker(map, m_pHangup);
    } else {
        RemoveMarker(map, m_pSelfMini);
        RemoveMarker(map, m_pSpouseMini);
    }
}

// Draws everything one map shows from the data kept by the manager and the game's other managers.
// The single markers of the big map are not among it. Several Place methods skip objects that lie
// elsewhere without removing their old markers, so on a change of map the old ones have to be
// removed beforehand.
void CMapMgr::PlaceAllMarkers(EMap map)
{
    if (map == EMap::Mini) {
        PlaceSelf(false, true);
        PlaceSpouse(EMap::Mini, false);
        PlaceTeam(EMap::Mini);
        PlaceNpcStates(EMap::Mini);
        PlaceAcceptable(EMap::Mini);
        PlaceOwnQuests(EMap::Mini);
        PlaceMapNpcs(EMap::Mini);
        PlacePvpPoints(EMap::Mini, false);
        return;
    }
    PlaceSelf(true, false);
    PlaceSpouse(EMap::Big, true);
    PlaceTeam(EMap::Big);
    // Must follow PlaceSelf and PlaceTeam: it changes the sprites of markers those two have made
    // and adds none itself.
    PlaceTeamSprites();
    // An NPC quest state is stored without a map id, so its position has a meaning on the player's
    // map only. While the big map shows another one, these markers are left out.
    if (ShownIsCurrent())
        PlaceNpcStates(EMap::Big);
    PlaceAcceptable(EMap::Big);
    PlaceOwnQuests(EMap::Big);
    PlaceMapNpcs(EMap::Big);
    PlacePvpPoints(EMap::Big, false);
}

// ---------------------------------------------------------------------------
// Spouse
// ---------------------------------------------------------------------------

void CMapMgr::RemoveSpouse()
{
    RemoveMarker(EMap::Mini, m_pSpouseMini);
    RemoveMarker(EMap::Big, m_pSpouseBig);
}

// Takes the spouse's markers away when a status message of kind 1 with the value 0 names the
// spouse. The fields must be read in the order of the message: a 64-bit id, 32 bits of kind, one
// bit of value.
uint32_t CMapMgr::OnCharStatus(IMessageReader* reader)
{
    const CHAR_DATA* data = MarkPlayerData();
    if (!reader || !data || MarkSpouseName(*data).empty())
        return 1;
    const uint64_t id = reader->ReadBits64(64);
    const uint32_t kind = reader->ReadBits(32);
    const uint32_t value = reader->ReadBits(1);
    // The spouse's id has 32 bits, so the upper half of the message's id must be 0; comparing the
    // lower half alone would also match another object's 64-bit id that ends in the same word.
    if (kind == 1 && uint32_t(id) == MarkSpouseId(data) && (id >> 32) == 0 && value == 0)
        RemoveSpouse();
    return 1;
}

// Works from the position kept by the misc spec and handles the maps separately: the spouse may
// lie on the map shown big and not on the player's, or the other way round. Where the spouse is
// not on a map, the marker there is removed.
uint32_t CMapMgr::OnSpousePosition()
{
    const CHAR_DATA* data = MarkPlayerData();
    if (!data)
        return 1;
    const std::string spouse = MarkSpouseName(*data);
    const SpousePosition* where = g_pMiscSpec ? g_pMiscSpec->GetSpousePosition() : nullptr;
    if (spouse.empty() || !where)
        return 1;
    const std::u16string name = MarkWide(spouse.c_str(), spouse.size());
    const LTVector position(where->x, where->y, where->z);
    for (EMap map : {EMap::Mini, EMap::Big}) {
        MapMarker*& marker = map == EMap::Big ? m_pSpouseBig : m_pSpouseMini;
        if (KeyLiesOnMap(where->nMapKey, RecordOf(map))) {
            PlaceMarker(map, marker, PointOn(map, position), MMT_SPOUSE);
            SetMarkerName(map, marker, name);
        } else {
            RemoveMarker(map, marker);
        }
    }
    return 1;
}

// Used when a whole map is drawn. Unlike OnSpousePosition it leaves an existing marker as it is
// when the spouse is not on the map, and it sets the name only on request, which PlaceAllMarkers
// makes for the big map.
void CMapMgr::PlaceSpouse(EMap map, bool named)
{
    const CHAR_DATA* data = MarkPlayerData();
    const SpousePosition* where = g_pMiscSpec ? g_pMiscSpec->GetSpousePosition() : nullptr;
    if (!data || !where)
        return;
    const std::string spouse = MarkSpouseName(*data);
    if (spouse.empty() || !KeyLiesOnMap(where->nMapKey, RecordOf(map)))
        return;
    MapMarker*& marker = map == EMap::Big ? m_pSpouseBig : m_pSpouseMini;
    PlaceMarker(map, marker, PointOn(map, LTVector(where->x, where->y, where->z)), MMT_SPOUSE);
    if (named)
        SetMarkerName(map, marker, MarkWide(spouse.c_str(), spouse.size()));
}

// ---------------------------------------------------------------------------
// Team
// ---------------------------------------------------------------------------

uint32_t CMapMgr::OnTeamPlayer(IMessageReader* reader)
{
    if (!reader || !g_pTeamManage)
        return 1;
    // The message gives just the member's id; position, location and name come from the team
    // manager, which must hold the member's new data by now.
    const uint32_t id = reader->ReadBits(32);
    const TEAM_MEMBER* member = g_pTeamManage->FindMember(id);
    if (!member)
        return 1;
    // The spouse has a marker of their own and would otherwise appear twice. A spouse, or a member
    // whose location is not on the player's line, loses both team markers, but the entry stays and
    // is used again once the member qualifies.
    if (member->nCharId == MarkSpouseId(MarkPlayerData()) || !KeyBelongsToPlayerLine(member->nLocation)) {
        for (MapMarkEntry& entry : m_Team)
            if (entry.nKey[0] == id && entry.nKey[1] == 0)
                DropEntryMarkers(entry);
        return 1;
    }
    MapMarkEntry& entry = FindOrAddEntry(m_Team, id, 0);
    const LTVector position(member->fPosX, member->fPosY, member->fPosZ);
    const std::u16string name = MarkWide(member->strName.c_str(), member->strName.size());
    for (EMap map : {EMap::Mini, EMap::Big}) {
        MapMarker*& marker = MarkerOn(map, entry);
        if (!KeyLiesOnMap(member->nLocation, RecordOf(map))) {
            RemoveMarker(map, marker);
            continue;
        }
        PlaceMarker(map, marker, PointOn(map, position), MMT_TEAMMATE);
        // No marker on the big map ends the handler with 0. The mini map comes first in the loop,
        // so its marker is already up to date.
        if (!marker && map == EMap::Big)
            return 0;
        SetMarkerTipText(map, marker, MarkTeamTip(DisplayOn(map, position), name));
        SetMarkerName(map, marker, name);
    }
    return 1;
}

uint32_t CMapMgr::OnRemoveTeamPlayer(IMessageReader* reader)
{
    if (!reader)
        return 1;
    // This message carries the id in 64 bits, where OnTeamPlayer reads 32. Team entries are stored
    // with 0 as their second word, so an id with anything in its upper half matches none of them.
    const uint64_t id = reader->ReadBits64(64);
    for (size_t i = 0; i < m_Team.size(); ++i) {
        if (m_Team[i].nKey[0] != uint32_t(id) || m_Team[i].nKey[1] != uint32_t(id >> 32))
            continue;
        DropEntryMarkers(m_Team[i]);
        m_Team.erase(m_Team.begin() + std::ptrdiff_t(i));
        break;
    }
    return 1;
}

uint32_t CMapMgr::OnClearTeam()
{
    // The markers go before the list is cleared; afterwards the manager would have no pointers
    // left to remove them by.
    for (MapMarkEntry& entry : m_Team)
        DropEntryMarkers(entry);
    m_Team.clear();
    return 1;
}

// Adds or moves the markers of the members who are online, on the player's line and on this map,
// the spouse excepted. Members who fail a test are passed over and their old markers are not
// touched. The mini map gets the tip without the name label.
void CMapMgr::PlaceTeam(EMap map)
{
    if (!g_pTeamManage)
        return;
    const uint32_t spouse = MarkSpouseId(MarkPlayerData());
    for (const TEAM_MEMBER& member : g_pTeamManage->GetMembers()) {
        if (member.byOffline != 0 || member.nCharId == spouse || !KeyBelongsToPlayerLine(member.nLocation) ||
            !KeyLiesOnMap(member.nLocation, RecordOf(map)))
            continue;
        MapMarkEntry& entry = FindOrAddEntry(m_Team, member.nCharId, 0);
        MapMarker*& marker = MarkerOn(map, entry);
        const LTVector position(member.fPosX, member.fPosY, member.fPosZ);
        const std::u16string name = MarkWide(member.strName.c_str(), member.strName.size());
        PlaceMarker(map, marker, PointOn(map, position), MMT_TEAMMATE);
        SetMarkerTipText(map, marker, MarkTeamTip(DisplayOn(map, position), name));
        if (map == EMap::Big)
            SetMarkerName(map, marker, name);
    }
}

// Gives the big map's markers their own sprites: one for the player, another for team members. The
// player's comes first because it needs no team manager. Members are looked up among the existing
// entries, so one that PlaceTeam passed over gains no entry here.
void CMapMgr::PlaceTeamSprites()
{
    SetMarkerSprite(EMap::Big, m_pSelfBig, kMarkSpriteSelf);
    if (!g_pTeamManage)
        return;
    const uint32_t spouse = MarkSpouseId(MarkPlayerData());
    for (const TEAM_MEMBER& member : g_pTeamManage->GetMembers()) {
        if (member.nCharId == spouse || !KeyBelongsToPlayerLine(member.nLocation) ||
            !KeyLiesOnMap(member.nLocation, m_ShownMap))
            continue;
        for (MapMarkEntry& entry : m_Team)
            if (entry.nKey[0] == member.nCharId && entry.nKey[1] == 0)
                SetMarkerSprite(EMap::Big, entry.pBig, kMarkSpriteParty);
    }
}

// ---------------------------------------------------------------------------
// NPC quest states
// ---------------------------------------------------------------------------

uint32_t CMapMgr::OnNpcQuestState(IMessageReader* reader)
{
    if (!reader)
        return 0;
    // Each field is read in a statement of its own, which fixes the order: 64-bit id, 32-bit
    // state, then x, y and z. As arguments of one call their order of evaluation would not be
    // guaranteed.
    const uint64_t id = reader->ReadBits64(64);
    const uint32_t kind = MarkNpcStateKind(reader->ReadBits(32));
    LTVector position;
    position.x = MarkFloat(reader->ReadBits(32));
    position.y = MarkFloat(reader->ReadBits(32));
    position.z = MarkFloat(reader->ReadBits(32));
    // One state is kept per NPC: a repeated message overwrites the kind and position instead of
    // adding a second record.
    NpcQuestState* stored = nullptr;
    for (NpcQuestState& state : m_NpcStates)
        if (state.nNpcId == id)
            stored = &state;
    if (!stored) {
        stored = &m_NpcStates.emplace_back();
        stored->nNpcId = id;
    }
    stored->nKind = kind;
    stored->Position = position;
    MapMarkEntry& entry = FindOrAddEntry(m_NpcStateEntries, uint32_t(id), uint32_t(id >> 32));
    // The state and its entry are stored before the NPC's data is looked up. If the data is not
    // there yet, nothing is drawn now, but PlaceNpcStates finds the state at the next full
    // drawing.
    const NpcInfoEntry* npc = g_pServerObjectMgr ? g_pServerObjectMgr->GetNpcData(id) : nullptr;
    if (!npc)
        return 0;
    const std::u16string tip =
        MarkQuestTip(kind, DisplayOn(EMap::Mini, position), MarkWide(npc->szName, sizeof(npc->szName)));
    // For the two silver kinds this handler just removes the older marker and adds none.
    const bool shown = kind != MMT_MISSION_SILVER_ACCEPT && kind != MMT_MISSION_SILVER_COMPLETE;
    for (EMap map : {EMap::Mini, EMap::Big}) {
        if (map == EMap::Big && !ShownIsCurrent())
            continue;
        MapMarker*& marker = MarkerOn(map, entry);
        RemoveMarker(map, marker);
        if (!shown)
            continue;
        // The mini map's point serves both maps: the big map is reached here only while it shows
        // the player's map, so both have the same record.
        marker = AddMarker(map, PointOn(EMap::Mini, position), kind);
        SetMarkerTipText(map, marker, tip);
    }
    return 1;
}

uint32_t CMapMgr::OnRemoveNpcQuestState(IMessageReader* reader)
{
    if (!reader)
        return 1;
    // States and markers live in two lists that must lose the NPC together. A state left behind
    // would be drawn again by PlaceNpcStates, and an entry left behind would keep its markers on
    // the maps.
    const uint64_t id = reader->ReadBits64(64);
    for (size_t i = 0; i < m_NpcStates.size(); ++i) {
        if (m_NpcStates[i].nNpcId == id) {
            m_NpcStates.erase(m_NpcStates.begin() + std::ptrdiff_t(i));
            break;
        }
    }
    for (size_t i = 0; i < m_NpcStateEntries.size(); ++i) {
        MapMarkEntry& entry = m_NpcStateEntries[i];
        if (entry.nKey[0] != uint32_t(id) || entry.nKey[1] != uint32_t(id >> 32))
            continue;
        DropEntryMarkers(entry);
        m_NpcStateEntries.erase(m_NpcStateEntries.begin() + std::ptrdiff_t(i));
        break;
    }
    return 1;
}

void CMapMgr::PlaceNpcStates(EMap map)
{
    for (const NpcQuestState& state : m_NpcStates) {
        const NpcInfoEntry* npc = g_pServerObjectMgr ? g_pServerObjectMgr->GetNpcData(state.nNpcId) : nullptr;
        if (!npc)
            continue;
        MapMarkEntry& entry = FindOrAddEntry(m_NpcStateEntries, uint32_t(state.nNpcId), uint32_t(state.nNpcId >> 32));
        MapMarker*& marker = MarkerOn(map, entry);
        // The old marker goes before the kind is tested, so an NPC whose state changed from a
        // golden or blue kind to a silver one does not keep the outdated marker on the big map.
        RemoveMarker(map, marker);
        if (map == EMap::Big && !MarkIsBigMapKind(state.nKind))
            continue;
        marker = AddMarker(map, PointOn(map, state.Position), state.nKind);
        SetMarkerTipText(map, marker,
                         MarkQuestTip(state.nKind, DisplayOn(map, state.Position), MarkWide(npc->szName, sizeof(npc->szName))));
    }
}

// ---------------------------------------------------------------------------
// Acceptable and own quests
// ---------------------------------------------------------------------------

uint32_t CMapMgr::OnAcceptableQuests(IMessageReader* reader)
{
    if (!reader)
        return 1;
    // Each message replaces the whole list, so a quest it does not name is no longer acceptable.
    m_Acceptable.clear();
    uint32_t count = reader->ReadBits(32);
    // No more ids than the message carries.
    const uint32_t left = reader->Size() > reader->Tell() ? (reader->Size() - reader->Tell()) / 32 : 0;
    // Size and Tell count bits and an id takes 32 of them. With 100 bits left and a stated count
    // of 10, three ids are read. Without this limit a wrong count would keep the loop reading past
    // the end of the message.
    if (count > left)
        count = left;
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t questId = reader->ReadBits(32);
        const QuestData* quest = g_pDataTemplate ? g_pDataTemplate->GetQuestData(questId) : nullptr;
        // The accepting NPC's place is found through the quest's path id. A quest unknown to the
        // templates or without a place is dropped, as there is no point to mark.
        const KeyWord* place = quest ? g_pDataTemplate->GetKeyWord(uint32_t(quest->iAcceptQuestPathId)) : nullptr;
        if (!place)
            continue;
        AcceptableQuest& record = m_Acceptable.emplace_back();
        record.nQuestId = questId;
        // Quest types 2 and 4 get the blue marker, every other type the golden one.
        record.nKind = quest->iType == 4 || quest->iType == 2 ? MMT_MISSION_BLUE : MMT_MISSION_GOLDEN_ACCEPT;
        // Position and map are worked out once and stored, so both maps and each later
        // PlaceAcceptable mark the same place.
        record.Position = GetNpcRandomPosition(*place);
        record.nMapId = GetNpcMapForPlayer(*place);
    }
    // All old markers are dropped first, because PlaceAcceptable visits only quests in the new
    // list and would leave those of vanished quests standing. The entries remain and are found
    // again by quest id.
    for (MapMarkEntry& entry : m_AcceptableEntries)
        DropEntryMarkers(entry);
    PlaceAcceptable(EMap::Mini);
    PlaceAcceptable(EMap::Big);
    return 1;
}

void CMapMgr::PlaceAcceptable(EMap map)
{
    for (const AcceptableQuest& record : m_Acceptable) {
        const QuestData* quest = g_pDataTemplate ? g_pDataTemplate->GetQuestData(record.nQuestId) : nullptr;
        // Compares the map id stored with the quest, so the big map can show quests of a map the
        // player is not on.
        if (record.nMapId != RecordOf(map).nMapId || !quest)
            continue;
        MapMarkEntry& entry = FindOrAddEntry(m_AcceptableEntries, quest->nQuestId, 0);
        const std::u16string tip = MarkQuestTip(record.nKind, DisplayOn(map, record.Position),
                                            MarkWide(quest->szAcceptNpc, sizeof(quest->szAcceptNpc)));
        MapMarker*& marker = MarkerOn(map, entry);
        RemoveMarker(map, marker);
        marker = AddMarker(map, PointOn(map, record.Position), record.nKind);
        if (!tip.empty())
            SetMarkerTipText(map, marker, tip);
    }
}

// Redraws the own quests after a change. The markers are removed before the drawing because a
// quest that has left the list is not visited by PlaceOwnQuests. The big map is redone only while
// it is shown, the mini map each time.
uint32_t CMapMgr::OnQuestsChanged()
{
    if (IsBigMapShown()) {
        for (MapMarkEntry& entry : m_OwnQuestEntries)
            RemoveMarker(EMap::Big, entry.pBig);
        PlaceOwnQuests(EMap::Big);
    }
    for (MapMarkEntry& entry : m_OwnQuestEntries)
        RemoveMarker(EMap::Mini, entry.pMini);
    PlaceOwnQuests(EMap::Mini);
    return 1;
}

void CMapMgr::PlaceOwnQuests(EMap map)
{
    std::vector<QuestEntry>* quests = g_pMissionManage ? g_pMissionManage->GetQuestList() : nullptr;
    if (!quests || !g_pDataTemplate)
        return;
    for (const QuestEntry& quest : *quests) {
        const QuestData* data = quest.pQuestData;
        const KeyWord* place = data ? g_pDataTemplate->GetKeyWord(uint32_t(data->iCompleteQuestPathId)) : nullptr;
        if (!place || GetNpcMapForPlayer(*place) != RecordOf(map).nMapId)
            continue;
        // State 0 is a quest in progress and gets the silver marker, state 1 the golden one; any
        // other state gives 0, which means no marker.
        const uint32_t kind = quest.nState == 0   ? uint32_t(MMT_MISSION_SILVER_COMPLETE)
                              : quest.nState == 1 ? uint32_t(MMT_MISSION_GOLDEN_COMPLETE)
                                                  : 0u;
        MapMarkEntry* entry = nullptr;
        for (MapMarkEntry& candidate : m_OwnQuestEntries)
            if (candidate.nKey[0] == data->nQuestId && candidate.nKey[1] == 0)
                entry = &candidate;
        // A quest without a marker kind loses its markers on both maps, not just on the one being
        // drawn.
        if (entry && kind == 0) {
            DropEntryMarkers(*entry);
            continue;
        }
        if (entry && kind == MMT_MISSION_SILVER_COMPLETE && map == EMap::Big) {
            // In progress: marked on the mini map only.
            RemoveMarker(EMap::Big, entry->pBig);
            continue;
        }
        // A quest seen for the first time gets its entry even if nothing is drawn for it now. The
        // pointer is taken after the addition, so a reallocation of the list cannot leave it
        // dangling, and nothing is added while it is in use.
        if (!entry)
            entry = &FindOrAddEntry(m_OwnQuestEntries, data->nQuestId, 0);
        // Repeats the two tests above for an entry that was just added, which had no markers to
        // remove.
        if (kind == 0 || (kind == MMT_MISSION_SILVER_COMPLETE && map == EMap::Big))
            continue;
        const LTVector position = GetNpcRandomPosition(*place);
        MapMarker*& marker = MarkerOn(map, *entry);
        RemoveMarker(map, marker);
        marker = AddMarker(map, PointOn(map, position), kind);
        SetMarkerTipText(map, marker,
                         MarkQuestTip(kind, DisplayOn(map, position), MarkWide(place->szName, sizeof(place->szName))));
    }
}

// ---------------------------------------------------------------------------
// The map's fixed NPCs
// ---------------------------------------------------------------------------

void CMapMgr::PlaceMapNpcs(EMap map)
{
    if (!g_pDataTemplate)
        return;
    // The cursor starts at -1, before the first record, and is passed by address so that each call
    // goes on from the last find. The loop ends at the first null.
    int32_t cursor = -1;
    while (const MapNpcTemplate* record = g_pDataTemplate->FindNextMapNpc(RecordOf(map).nMapId, &cursor)) {
        // A record whose flag image names no known picture gets no marker at all.
        if (!MarkNamesPicture(int32_t(record->nFlagImage)))
            continue;
        if (map == EMap::Mini && record->nType == kMarkBigMapOnlyNpcKind)
            continue;
        const LTVector position(record->fPosX, record->fPosY, record->fPosZ);
        MapNpcMarkEntry* entry = nullptr;
        // Entries are matched by the address of the template record, not by an id, so they depend
        // on the templates staying where they are as long as the list is kept.
        for (MapNpcMarkEntry& candidate : m_MapNpcs)
            if (candidate.pRecord == record)
                entry = &candidate;
        if (!entry) {
            entry = &m_MapNpcs.emplace_back();
            entry->pRecord = record;
        }
        MapMarker*& marker = map == EMap::Big ? entry->pBig : entry->pMini;
        const HUD_POSITION point = PointOn(map, position);
        // An existing marker is just moved. The icon is set only on a new one, since the record it
        // comes from is the same each time; the tip is written again in both cases.
        if (marker) {
            MoveMarker(map, marker, point);
        } else {
            marker = AddMarker(map, point, record->nType);
            SetMarkerIcon(map, marker, int32_t(record->nFlagImage));
        }
        MarkMapNpcTip(DisplayOn(map, position), *record, m_NpcTipText, m_NpcTipNarrow, m_NpcTipLine);
        SetMarkerTipText(map, marker, m_NpcTipText);
    }
}

// ---------------------------------------------------------------------------
// PvP contest points
// ---------------------------------------------------------------------------

uint32_t CMapMgr::OnPvpPoints(IMessageReader* reader)
{
    if (!reader)
        return 1;
    const uint32_t key = reader->ReadBits(32);
    // The message's key serves only to check that the change concerns the player's map; the points
    // themselves come from the contest data. Passing true lets the big map be refreshed in the
    // same pass if it shows the points' map.
    if (MapIdOfKey(key) == m_CurrentMap.nMapId)
        PlacePvpPoints(EMap::Mini, true);
    return 1;
}

// Rebuilds the tip and marker of each contest point. With 'both' unset only 'map' is touched; with
// it set, 'map' no longer matters and each map showing the point's map is redone.
void CMapMgr::PlacePvpPoints(EMap map, bool both)
{
    const CPVPContestDAO::ContestMap* points = g_pPVPContestDao ? g_pPVPContestDao->GetCurrentMapScores() : nullptr;
    if (!points)
        return;
    // The server time is divided by 1000 to bring it to the unit of the points' end times: 90500
    // becomes 90. Without the system info it counts as 0.
    const int64_t now = g_pSystemInfoSpec ? int64_t(g_pSystemInfoSpec->GetServerTime() / 1000) : 0;
    for (const auto& item : *points) {
        const PvpContestEntry& point = item.second;
        const uint32_t kind = point.nMode;
        const uint32_t state = point.nState;
        const LTVector position(point.fPosition[0], point.fPosition[1], point.fPosition[2]);
        MapMarkEntry& entry = FindOrAddEntry(m_PvpEntries, point.nKey, 0);
        const HUD_POSITION at = PointOn(EMap::Mini, position);
        const HUD_POSITION display = DisplayOn(EMap::Mini, position);

        // The tip is collected paragraph by paragraph: each append is followed by TakeParagraph,
        // whose markup is added to the string. The order on screen is position, model name, the
        // point's text, state, the point's name and, for some points, a timer. The opening markup
        // here needs its closing counterpart after the last paragraph.
        CRichTextBuilder text;
        std::string markup = GetRichMarkupOpen(1);
        std::u16string line;
        FormatW(line, GetHUDString("IDS_DLG_BIGMAP_FMT_POS").c_str(), display.x, display.y);
        text.AppendWideString(line, kPvpTipPositionColour, kHUDDefaultStyleId);
        markup += text.TakeParagraph();
        if (const ModelTemplate* model = g_pDataTemplate ? g_pDataTemplate->GetModelTemplate(point.nModelTemplateId)
                                                         : nullptr) {
            text.AppendString(std::string(model->szName, strnlen(model->szName, sizeof(model->szName))).c_str(), GetHUDRes()->GetColor(1260), kHUDDefaultStyleId);
            markup += text.TakeParagraph();
        }
        text.AppendString(std::string(point.szText, strnlen(point.szText, sizeof(point.szText))).c_str(),
                          GetHUDRes()->GetColor(1261), kHUDDefaultStyleId);
        markup += text.TakeParagraph();
        std::u16string stateText;
        char stateKey[40];
        // The text key is made from the state, so state 3 looks up "IDS_PVP_POINT_STATE_3". The
        // prefix has 20 characters and a 32-bit number at most 10 digits, so with the terminator
        // 31 of the 40 bytes are enough.
        std::snprintf(stateKey, sizeof(stateKey), "IDS_PVP_POINT_STATE_%u", state);
        FormatW(stateText, GetHUDString(stateKey).c_str(), int32_t(state));
        text.AppendWideString(stateText, GetHUDRes()->GetColor(1262), kHUDDefaultStyleId);
        markup += text.TakeParagraph();
        text.AppendString(std::string(point.szName, strnlen(point.szName, sizeof(point.szName))).c_str(),
                          GetHUDRes()->GetColor(1263), kHUDDefaultStyleId);
        markup += text.TakeParagraph();
        // Only a point of kind 1 in state 3 shows the remaining time. With an end time of 1000 and
        // a current time of 940 the timer starts at 60.
        if (kind == 1 && state == 3) {
            const int64_t left = int64_t(int32_t(point.nEndTime)) - now;
            text.AppendTimer(int32_t(left), GetHUDRes()->GetColor(1264),
                             MarkUtf8(GetHUDString("IDSHUD_CONTEST_REMAINTIME")).c_str(),
                             MarkUtf8(GetHUDString("IDS_NONE")).c_str(), kHUDDefaultStyleId, -1, 2);
            markup += text.TakeParagraph();
        }
        markup += GetRichMarkupClose(1);
        // One tips object is made per point and shared by its markers on both maps.
        CHUDRichTips* tips = CObjectBankMgr::GetInstance()->CreateRichTips();
        if (tips) {
            tips->Init(kPvpTipWidth);
            tips->SetFrameStyle(GetHUDRes()->GetSplitStyle(kPvpTipFrame));
            tips->SetContent(markup);
        }
        // Kind and state come from the contest data and are checked before they index the table.
        // Kind 1 in state 3 gives icon 2118; kind 3, or a state of 5, lies outside the table and
        // gives -1.
        const int32_t icon = kind <= 2 && state <= 4 ? kPvpIcons[kind][state] : -1;
        const uint32_t mapId = MapIdOfKey(point.nMapKey);
        for (EMap side : {EMap::Mini, EMap::Big}) {
            if (!both && side != map)
                continue;
            if (mapId != RecordOf(side).nMapId)
                continue;
            MapMarker*& marker = MarkerOn(side, entry);
            // The marker is made anew instead of moved. An icon of -1 sets nothing, so a marker
            // that was kept would go on showing the icon of its former state.
            RemoveMarker(side, marker);
            marker = AddMarker(side, at, MMT_PVP);
            if (icon != -1)
                SetMarkerIcon(side, marker, icon);
            SetMarkerTips(side, marker, tips);
        }
        // If no marker took the tips, for instance because the point lies on neither map, the
        // reference count is still 0 and nobody else would free the object.
        if (tips && tips->GetRefCount() == 0)
            tips->Release();
    }
}

// ---------------------------------------------------------------------------
// The big map's single markers
// ---------------------------------------------------------------------------

void CMapMgr::PlaceBigSingle(MapMarker*& marker, const LTVector& position, uint32_t kind)
{
    // Replaces the former marker, so there is at most one of each single kind. The position is
    // converted with the shown map's record, so the big map must already show the map the position
    // belongs to.
    RemoveMarker(EMap::Big, marker);
    marker = AddMarker(EMap::Big, PointOn(EMap::Big, position), kind);
    SetMarkerSprite(EMap::Big, marker, kMarkSpriteSelf);
}

void CMapMgr::ShowTrackTarget(const LTVector& position, const std::u16string& text)
{
    // The marker has to be placed before its tip is set, since placing it replaces the object
    // m_pTrackTarget points to. The other two Show methods keep the same order.
    PlaceBigSingle(m_pTrackTarget, position, MMT_TRACK_TARGET);
    SetMarkerTipText(EMap::Big, m_pTrackTarget, text);
}

void CMapMgr::ShowTransportMarker(const LTVector& position, const std::u16string& name)
{
    PlaceBigSingle(m_pTransport, position, MMT_TRANSPORT_BEE);
    std::u16string text;
    FormatW(text, GetHUDString("IDS_DLG_BIGMAP_FMT_TRANSPORT_BEE").c_str(), name.c_str());
    SetMarkerTipText(EMap::Big, m_pTransport, text);
}

void CMapMgr::ShowHangupMarker(const LTVector& position)
{
    PlaceBigSingle(m_pHangup, position, MMT_HANGUP);
    const HUD_POSITION point = PointOn(EMap::Big, position);
    std::u16string text;
    FormatW(text, GetHUDString("IDS_DLG_BIGMAP_FMT_HANGUP_MAPTIP").c_str(), point.x, point.y);
    SetMarkerTipText(EMap::Big, m_pHangup, text);
}
