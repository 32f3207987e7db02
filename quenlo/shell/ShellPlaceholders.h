// PLACEHOLDERS, under their real names, for what the client shell calls of
// the windows and services built above it; each does the least its callers
// rely on, and the few that keep state keep what the shell's own rules read
// back. Still standing in, each under the work that replaces it:
// - "Map windows": CMapMgr and the map's hotkey window.
// The attack spell of a double click (GetPreferredAttackSpell) is the mouse
// input's choice between a preferred and a fallback spell entry that
// nothing keeps yet: the spell spec answers no such query and no window
// stores an attack spell, so it stays a stand-in.
// The widget toolkit is the real one; the GUI root is reached through
// ClientGuiHooks.h. The stand-in dialogs are real toolkit dialogs: a screen
// they are added to owns them, and each clears its global pointer when it
// is deleted.
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "CameraMgr.h"
#include "ConsoleCommands.h"
#include "HUDDialog.h"
#include "KeyInput.h"
#include "MouseInput.h"
#include "WindowHook.h"
#include "kyvwin.h"
#include "ltbasedefs.h"

class IMessageReader;
class ILTClient;
class UserProfile;
struct MapData;

// ===========================================================================
// Chat, character, trade, social, guide and map windows
// ===========================================================================


class CMapMgr {
public:
    static CMapMgr* GetInstance()
    {
        static CMapMgr manager;
        return &manager;
    }
    // Loads the map windows' data; nonzero on success.
    static bool Init() { return true; }
    void Reset() {}
    void Update() {}
    // The offline start's map: its entry and id.
    void SetRunWorldMap(const MapData* entry, uint32_t mapId)
    {
        m_pRunWorldMap = entry;
        m_nRunWorldMapId = mapId;
    }
    const MapData* GetSavedMapRecord() const { return m_pSavedMap; }
    // Walks the player by auto-path to a point of a map; recorded.
    struct AutoPathRecord {
        uint32_t nMapId = 0;
        LTVector Target;
        int32_t nMode = 0;
    };
    void AutoPathTo(uint32_t mapId, const LTVector& target, int32_t mode)
    {
        m_AutoPaths.push_back({mapId, target, mode});
    }
    // Switches to the big-map screen showing the map; recorded.
    void ShowBigMap(int32_t show, const MapData* map = nullptr)
    {
        m_bBigMapShown = show != 0;
        if (show)
            m_pShownMap = map;
    }
    // PLACEHOLDER ("Map windows"): the big map's questions and requests.
    // Whether the big-map screen is up (as last switched here).
    bool IsBigMapShown() const { return m_bBigMapShown; }
    bool m_bBigMapShown = false;
    // The marker kinds both maps show; recorded.
    void SetTypeMask(uint32_t mask) { m_dwTypeMask = mask; }
    uint32_t m_dwTypeMask = 0xFFFFFFFF;
    // The coordinates shown for a point of the shown map: the point itself.
    std::u16string GetCoordinateText(int32_t x, int32_t y) const
    {
        std::u16string text;
        for (char c : std::to_string(x) + "," + std::to_string(y))
            text.push_back(char16_t(c));
        return text;
    }
    // Walks the player to a point of the current map; recorded, started.
    int32_t MoveToMapPoint(int32_t x, int32_t y)
    {
        m_MapMoves.push_back({x, y});
        return 1;
    }
    std::vector<std::pair<int32_t, int32_t>> m_MapMoves;
    const MapData* GetShownMapRecord() const { return m_pShownMap; }
    // PLACEHOLDER: shows the map on the big map; recorded.
    void ShowMap(const MapData* record)
    {
        m_pShownMap = record;
        m_MapsShown.push_back(record);
    }
    std::vector<const MapData*> m_MapsShown;
    // The big map's own-position sign at the position with the text as its
    // tooltip; recorded.
    void MarkPosition(const LTVector& position, const std::u16string& text)
    {
        m_Marks.push_back({position, text});
    }
    // PLACEHOLDER ("Map windows"): the teleport record marker on the big
    // map at the position, named by the text; recorded.
    void ShowTransportMarker(const LTVector& position, const std::u16string& name)
    {
        m_TransportMarkers.push_back({position, name});
    }
    std::vector<std::pair<LTVector, std::u16string>> m_TransportMarkers;
    const MapData* m_pSavedMap = nullptr;
    std::vector<AutoPathRecord> m_AutoPaths;
    const MapData* m_pShownMap = nullptr;
    std::vector<std::pair<LTVector, std::u16string>> m_Marks;

    const MapData* m_pRunWorldMap = nullptr;
    uint32_t m_nRunWorldMapId = 0;
};

// A world position on the big map of a map record: trunc(v x 1000 /
// max(fRealAxisX, fRealAxisY) + 0.5) for the position's x and z.
void WorldToBigMapPoint(const LTVector& position, const MapData* map, int32_t* x, int32_t* y);

// ===========================================================================
// Input, camera, main window and console services
// ===========================================================================

// PLACEHOLDER: the window the map hotkey toggles; null while it does not
// exist. The bag, the skill book, the action window, the property window,
// the partner window, the sociality window, the mall and the quest log are
// reached through their services.
enum class EHotkeyWindow { Map, Count };
inline CHUDWindow*& HotkeyWindowSlot(EHotkeyWindow which)
{
    static CHUDWindow* windows[size_t(EHotkeyWindow::Count)] = {};
    return windows[size_t(which)];
}
inline CHUDWindow* GetHotkeyWindow(EHotkeyWindow which)
{
    return HotkeyWindowSlot(which);
}
// PLACEHOLDER: the attack spell of the preferred and fallback entries,
// which nothing keeps yet: no spell (-1).
inline int32_t GetPreferredAttackSpell()
{
    return -1;
}
