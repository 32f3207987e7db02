// HeadGUIMgr: the texts and small pictures over the objects of the 3-D
// scene (names, titles, gang names, HP bars and stall signs of players, the
// plates of NPCs, pets and partners, the labels of dropped items and of
// interactive models) and the speech bubbles of chatting players. It is no
// dialog: it projects world points to the screen itself and draws straight
// into the toolkit's draw batcher, each item at its own depth.
//
// Main thread only. Drawing a frame allocates nothing once the reused lists
// have grown to the scene's size.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "ClientObjectRegistry.h"
#include "HUDBGImage.h"
#include "HUDSplitFrame.h"
#include "ltbasedefs.h"

class CHUDProgressBar;
class CHUDRichLabel;
class CHUDText;
struct CHAR_DATA;
struct ModelInfoEntry;
struct NpcInfoEntry;

using ClientObjectRegistryEntry = CClientObjectRegistry::Entry;

class HeadGUIMgr {
public:
    // The plate switches of SetOption.
    enum : int32_t {
        HEAD_SHOW_SELF = 1,
        HEAD_SHOW_OTHERPLAYERS = 2,
        HEAD_SHOW_NPC = 4,
        HEAD_SHOW_DROPITEM = 8,
    };

    // A projected point: screen position and draw depth.
    struct PlatePoint {
        float x = 0.0f;
        float y = 0.0f;
        float depth = 0.0f;
    };

    static HeadGUIMgr* GetInstance();

    HeadGUIMgr();
    ~HeadGUIMgr();
    HeadGUIMgr(const HeadGUIMgr&) = delete;
    HeadGUIMgr& operator=(const HeadGUIMgr&) = delete;

    // Creates the text, styles the frames and pictures, reads the screen
    // size and the camera's field of view; true.
    bool Init();
    // One frame of plates, only while the world screen is active.
    void Draw();
    // Ages the bubbles by the frame time and drops the old ones.
    void UpdateBubbles();
    // A chat line of the speaker as a bubble; false when the channel takes
    // none or the markup does not append.
    bool AddBubble(uint64_t speaker, int32_t channelFlags, const char* markup);
    // Forgets every bubble (the windows stay owned).
    void ClearBubbles();
    // Frees the text, every bubble window and the HP-bar stamp.
    void Term();

    void SetOption(int32_t kind, int32_t value);
    bool GetOption(int32_t kind) const;
    void SetHoverObject(HOBJECT object) { m_hHover = object; }
    void SetSelectedObject(HOBJECT object) { m_hSelected = object; }
    HOBJECT GetHoverObject() const { return m_hHover; }
    HOBJECT GetSelectedObject() const { return m_hSelected; }
    void SetFarDistance(float distance) { m_fFarDistance = distance; }
    float GetFarDistance() const { return m_fFarDistance; }

    // The point's screen position and depth with this frame's camera; false
    // when it is not drawn (behind the camera, too near, or beyond 5000
    // units).
    bool ProjectVisible(const LTVector& point, PlatePoint& out) const;
    size_t GetBubbleCount() const { return m_Bubbles.size(); }
    bool HasBubble(uint64_t speaker) const { return m_Bubbles.count(speaker) != 0; }

    int32_t m_bShowPlayerHP = 1;
    bool m_bShowNpcHP = true;
    int32_t m_bShowBubble = 0;

private:
    struct Bubble {
        int32_t nFlags = 0;
        float fAge = 0.0f;
        CHUDRichLabel* pWindow = nullptr;
    };

    void ReadStyles();
    bool ReadCamera();
    void DrawAll();
    LTVector GetAnchor(HOBJECT object) const;
    void DrawPlayerPlate(const CHAR_DATA* data, HOBJECT object, bool own);
    void DrawNpc(const ClientObjectRegistryEntry& entry);
    bool ShowsNpc(const NpcInfoEntry* npc, HOBJECT object) const;
    void DrawNpcPlate(uint64_t id, const NpcInfoEntry* npc, HOBJECT object);
    void DrawActiveModel(const ClientObjectRegistryEntry& entry);
    void DrawGatherTip(PlatePoint& anchor, const ModelInfoEntry* model);
    void DrawDroppedItem(const ClientObjectRegistryEntry& entry);
    bool DrawBubble(uint64_t id, PlatePoint anchor);

    // The plate whose lines are drawn next: each line keeps its own text
    // from frame to frame, laid out again only when its characters change.
    // The key is the object's handle; 0 draws with the shared text.
    void BeginPlate(uint64_t key);
    // Forgets the lines of plates not drawn for a while.
    void SweepPlates();
    void DrawLine(PlatePoint& anchor, const char16_t* text, size_t length, uint32_t colour);
    void DrawLine(PlatePoint& anchor, const std::u16string& text, uint32_t colour)
    {
        DrawLine(anchor, text.data(), text.size(), colour);
    }
    // The text in one of the frame's reused buffers.
    std::u16string& Widen(std::string_view text, bool utf8, int slot);
    void DrawIcon(const PlatePoint& anchor, int32_t bgStyle, int32_t offset, int32_t width, int32_t state,
                  bool leftSide);
    void DrawHpBar(const PlatePoint& anchor, bool isPlayer, int32_t current, int32_t maximum, int32_t frameStyle,
                   int32_t fillStyle);
    void DrawQuad(float x, float y, float width, float height, uint32_t colour, float depth);
    uint32_t PlayerNameColour(const CHAR_DATA* data) const;
    uint32_t NpcNameColour(uint64_t id, const NpcInfoEntry* npc) const;
    bool IsOwnSide(const CHAR_DATA* data) const;

    uint32_t m_nScreenWidth = 0;
    uint32_t m_nScreenHeight = 0;
    float m_fTanHalfFovX = 1.0f;
    float m_fTanHalfFovY = 1.0f;
    float m_fFarDistance = 10000.0f;
    HOBJECT m_hHover = nullptr;
    HOBJECT m_hSelected = nullptr;

    // This frame's camera: position, forward axis and the view rows.
    LTVector m_CameraPos;
    LTVector m_Forward;
    float m_View[3][4] = {};

    int32_t m_nShowSelf = 1;
    int32_t m_nShowOthers = 1;
    int32_t m_nShowNpc = 1;
    int32_t m_nShowDropItem = 1;

    CHUDText* m_pText = nullptr;
    int32_t m_nLastLineWidth = 0;
    int32_t m_nLastLineHeight = 0;
    CHUDSplitFrame m_BubbleFrame;
    CHUDSplitFrame m_SignFrame;
    CHUDBGImage m_BubbleTail;
    CHUDBGImage m_Icon;
    std::unique_ptr<CHUDProgressBar> m_pHpStamp;
    bool m_bStylesRead = false;

    uint32_t m_nPlayerDefault = 0xFFFFFFFFu;
    uint32_t m_nPlayerFlagged = 0xFFFFFFFFu;
    uint32_t m_nPlayerHostile = 0xFFFFFFFFu;
    uint32_t m_nNpcDefault = 0xFFFFFFFFu;
    uint32_t m_nNpcVariant = 0xFFFFFFFFu;
    uint32_t m_nNpcKind4 = 0xFFFFFFFFu;
    uint32_t m_nNpcKind5 = 0xFFFFFFFFu;

    std::unordered_map<uint64_t, Bubble> m_Bubbles;
    // The entries of bubbles that went, taken again by new ones, so that a
    // new bubble allocates nothing.
    std::vector<std::unordered_map<uint64_t, Bubble>::node_type> m_SpareBubbleEntries;
    std::vector<CHUDRichLabel*> m_FreeBubbles;
    std::vector<CHUDRichLabel*> m_AllBubbles;

    // The texts of the plates' lines, kept for as long as the plates are
    // drawn; found by key through an open-addressed index (slot = plate
    // index + 1, 0 free) that grows only with the crowd.
    static constexpr uint32_t kPlateLines = 6;
    struct PlateTexts {
        uint64_t nKey = 0;
        uint32_t nFrame = 0;
        CHUDText* pLines[kPlateLines] = {};
    };
    std::vector<PlateTexts> m_Plates;
    std::vector<uint32_t> m_PlateIndex;
    PlateTexts* m_pPlate = nullptr;
    uint32_t m_nPlateLine = 0;
    uint32_t m_nPlateFrame = 0;
    PlateTexts* FindPlate(uint64_t key);
    void IndexPlates();
    void FreePlates();

    // Reused lists of a frame.
    std::vector<ClientObjectRegistryEntry> m_Entries;
    std::u16string m_Wide;
    std::u16string m_Scratch[4];
};
