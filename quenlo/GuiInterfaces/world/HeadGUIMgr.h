// HeadGUIMgr: the texts and small pictures over the objects of the 3-D
// scene (names, titles, gang names, HP bars and stall signs of players, the
// plates of NPCs, pets and partners, the labels of dropped items and of
// interactive models) and the speech bubbles of chatting players. It is no
// dialog: it projects world points to the screen itself and draws straight
// into the toolkit's draw batcher, each item at its own depth.
//
// Main thread only. Drawing a frame allocates nothing once the reused lists
// have grown to the scene's size and each plate has made its texts; a plate
// makes its texts again only when what they come from changes.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "CharData.h"
#include "ClientObjectRegistry.h"
#include "DlgCharHead.h"
#include "HUDBGImage.h"
#include "HUDSplitFrame.h"
#include "ltbasedefs.h"

class CHUDProgressBar;
class CServerObjectMgr;
class CHUDRichLabel;
class CHUDText;
class TiXmlDocument;
struct HUDBGStyle;
struct HUDBGTextureSet;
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
    // The same from the markup parsed already (as a plain XML parse of the
    // text gives it), read in the bubble's look; the document is left as
    // it is.
    bool AddBubble(uint64_t speaker, int32_t channelFlags, const TiXmlDocument& parsed);
    // Whether a line of the channel flags shows as a bubble at all.
    static bool TakesBubble(int32_t channelFlags);
    // How long, in seconds, a bubble of a line of the channel flags lives.
    static float BubbleLife(int32_t channelFlags) { return (channelFlags & 0x2) ? 10.0f : 15.0f; }
    // Forgets every bubble (the windows stay owned).
    void ClearBubbles();
    // Frees the text, every bubble window and the HP-bar stamps.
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
    // The speaker's bubble window, or null.
    const CHUDRichLabel* GetBubbleLabel(uint64_t speaker) const
    {
        const auto found = m_Bubbles.find(speaker);
        return found != m_Bubbles.end() ? found->second.pWindow : nullptr;
    }

    int32_t m_bShowPlayerHP = 1;
    bool m_bShowNpcHP = true;
    int32_t m_bShowBubble = 0;

private:
    // The speaker's bubble window filled from the restyled document (none:
    // the markup did not read); false when it does not append.
    bool ShowBubble(uint64_t speaker, int32_t channelFlags, const TiXmlDocument* document);
    struct Bubble {
        int32_t nFlags = 0;
        CHUDRichLabel* pWindow = nullptr;
        // The bubble clock when the line came, and the number of its end
        // in the queue of ends (ScheduleBubbleEnd).
        double dBorn = 0.0;
        uint32_t nEnd = 0;
    };
    // When a bubble's line is too old: it lives while its age, the bubble
    // clock less its birth, is at most its life.
    struct BubbleEnd {
        double dBorn = 0.0;
        float fLife = 0.0f;
        uint32_t nEnd = 0;
        uint64_t nSpeaker = 0;
    };
    // The bubble's birth is now; its end joins the queue. A speaker's next
    // line schedules a later end, and the earlier one is passed over.
    void ScheduleBubbleEnd(uint64_t speaker, Bubble& bubble);
    // A bubble of the speaker came or went: the plates of speakers in the
    // same slot look for their bubbles again.
    void BubbleCameOrWent(uint64_t speaker);
    uint32_t BubbleSlotChanges(uint64_t speaker) const;

    // What every plate of a frame draws with, looked up once per frame:
    // the HP bars' pictures and shapes, the line formats and colours, the
    // bubbles' frame style and the screen.
    struct FrameLooks {
        const HUDBGStyle* pHpFrame = nullptr;       // a player's or a pet's bar
        const HUDBGStyle* pHpNpcFrame = nullptr;    // an NPC's
        const HUDBGStyle* pHpFrameTagged = nullptr; // an NPC another player tagged
        const HUDBGStyle* pHpOwnSide = nullptr;     // fills
        const HUDBGStyle* pHpOther = nullptr;
        const HUDBGStyle* pHpTagged = nullptr;
        bool bPlayerBar = false;
        bool bNpcBar = false;
        HeadBarTemplate PlayerBar;
        HeadBarTemplate NpcBar;
        const CHAR_DATA* pOwn = nullptr;
        const std::u16string* pTitleFormat = nullptr;
        const std::u16string* pGangFormat = nullptr;
        uint32_t nGangColour = 0xFFFFFFFFu;
        const HUDSplitStyle* pBubbleStyle = nullptr;
        HUD_RECT Screen; // the clip of every plate
        bool bModelChangesKnown = false; // the engine counts model changes
        uint32_t nModelChanges = 0;
        bool bPlacementsKnown = false; // and placements of objects
        uint64_t nPlacements = 0;
        bool bFlagChangesKnown = false; // and changes of flag words
        uint64_t nFlagChanges = 0;
        // The object manager and its count of record changes: the players'
        // and NPCs' records it answered stay as they were while it stays.
        CServerObjectMgr* pObjects = nullptr;
        bool bRecordChangesKnown = false;
        uint64_t nRecordChanges = 0;
        uint32_t nPlayerId = 0; // the main player's character id
    };

    void ReadStyles();
    bool ReadCamera();
    void ReadFrameLooks();
    void DrawAll();
    // Where a plate's anchor comes from: the model's "gui" socket as last
    // looked up, good while the engine's count of model changes stays
    // nModelChanges (an object made or given another model, a model file
    // registered: any of them moves it).
    struct AnchorSocket {
        bool bKnown = false;
        bool bFound = false;
        uint32_t nModelChanges = 0;
        HMODELSOCKET hSocket = 0;
    };
    // The socket's place in the world, else the object's position.
    LTVector GetAnchor(HOBJECT object, AnchorSocket& socket) const;
    // A plate's anchor as last projected, good while the camera's view
    // (nView: m_nViewSerial then) and the engine's counts of placements and
    // model changes stay as they were: nothing the anchor comes from moved.
    struct KeptProjection {
        bool bKnown = false;
        bool bVisible = false;
        uint32_t nView = 0;
        uint64_t nPlacements = 0;
        uint32_t nModelChanges = 0;
        PlatePoint Point;
    };
    bool IsProjectionCurrent(const KeptProjection& kept) const;
    // An object's flag words 0 and 2 as last read, good while the engine's
    // count of flag changes (an object made counts too) stays nFlagChanges.
    struct KeptFlags {
        bool bKnown = false;
        uint64_t nFlagChanges = 0;
        bool bRead[2] = {};
        uint32_t nWords[2] = {};
    };
    // Whether the object's flag word (0 or 2) could be read, and the word;
    // from its plate's kept words when it has a plate.
    bool ReadObjectFlags(HOBJECT object, uint32_t kind, uint32_t& flags);
    struct PlateTexts;
    // The same with the object's plate found already (null: it has none).
    bool ReadObjectFlags(PlateTexts* plate, HOBJECT object, uint32_t kind, uint32_t& flags);
    // The record the object manager answers for a plate's id, as last
    // looked up: good while the manager and its count of record changes
    // stay as they were, for the same id (a record added, changed or
    // removed, or the table cleared, moves the count: a kept pointer never
    // outlives its record).
    struct KeptRecord {
        bool bKnown = false;
        const CServerObjectMgr* pObjects = nullptr;
        uint64_t nRecordChanges = 0;
        uint64_t nId = 0;
        bool bNpc = false; // an NpcInfoEntry, else a CHAR_DATA
        const void* pRecord = nullptr;
    };
    bool IsRecordCurrent(const KeptRecord& kept, uint64_t id, bool npc) const;
    void KeepRecord(KeptRecord& kept, uint64_t id, bool npc, const void* record) const;
    // Another player's record, from the plate's kept one when it is current.
    const CHAR_DATA* OtherPlayerRecord(PlateTexts* plate, uint64_t id);
    void DrawPlayerPlate(const CHAR_DATA* data, HOBJECT object, bool own);
    void DrawPlayerPlate(PlateTexts* plate, const CHAR_DATA* data, HOBJECT object, bool own);
    void DrawNpc(PlateTexts* plate, const ClientObjectRegistryEntry& entry);
    bool ShowsNpc(PlateTexts* plate, const NpcInfoEntry* npc, HOBJECT object);
    void DrawNpcPlate(PlateTexts* plate, uint64_t id, const NpcInfoEntry* npc, HOBJECT object);
    void DrawActiveModel(const ClientObjectRegistryEntry& entry);
    void DrawGatherTip(PlatePoint& anchor, const ModelInfoEntry* model);
    void DrawDroppedItem(const ClientObjectRegistryEntry& entry);
    bool DrawBubble(uint64_t id, PlatePoint anchor);
    // The bubble window of the speaker; null when the speaker has none.
    CHUDRichLabel* FindBubble(uint64_t id);

    // The object's anchor projected with this frame's camera; when it is
    // drawn, the object's plate is the one whose lines are drawn next (made
    // at its first drawn frame): each line keeps its own text from frame to
    // frame, laid out again only when its characters change. A null object
    // draws with the shared text. False when the anchor is not drawn.
    bool BeginObjectPlate(HOBJECT object, PlatePoint& anchor);
    // The same with the object's plate found already (null: none yet).
    bool BeginObjectPlate(PlateTexts* plate, HOBJECT object, PlatePoint& anchor);
    // Forgets the lines of plates not drawn for a while.
    void SweepPlates();
    // 'source' and 'serial' name a look's string as it is while the look
    // keeps that serial: a plate line given the same again is not compared.
    void DrawLine(PlatePoint& anchor, const char16_t* text, size_t length, uint32_t colour,
                  const std::u16string* source = nullptr, uint32_t serial = 0);
    void DrawLine(PlatePoint& anchor, const std::u16string& text, uint32_t colour)
    {
        DrawLine(anchor, text.data(), text.size(), colour);
    }
    void DrawLookLine(PlatePoint& anchor, const std::u16string& text, uint32_t lookSerial, uint32_t colour)
    {
        DrawLine(anchor, text.data(), text.size(), colour, &text, lookSerial);
    }
    // The text in one of the frame's reused buffers.
    std::u16string& Widen(std::string_view text, bool utf8, int slot);
    void DrawIcon(const PlatePoint& anchor, int32_t bgStyle, int32_t offset, int32_t width, int32_t state,
                  bool leftSide);
    void DrawHpBar(const PlatePoint& anchor, bool isPlayer, int32_t current, int32_t maximum, const HUDBGStyle* frame,
                   const HUDBGStyle* fill);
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
    // Everything a projection depends on besides the point, as of the last
    // frame; m_nViewSerial counts its changes (0: none seen yet).
    struct ViewKey {
        float fView[3][4] = {};
        float fCameraPos[3] = {};
        float fTanHalfFovX = 0.0f;
        float fTanHalfFovY = 0.0f;
        float fFarDistance = 0.0f;
        uint32_t nScreenWidth = 0;
        uint32_t nScreenHeight = 0;
        bool Matches(const ViewKey& other) const;
    };
    ViewKey m_LastView;
    uint32_t m_nViewSerial = 0;
    void NoteView();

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
    // The HP bars over heads: one bar per template, [0] the players' (the
    // portrait's player bar), [1] the NPCs' and pets'. Each keeps the
    // template it was laid out for and is laid out again only when the
    // portrait's bar changes (compared each frame in ReadFrameLooks); a
    // plate only sets the bar's pictures, value and place.
    // Whether the stamp draws nothing at all as laid out (as the sample's
    // bars on their templates) is asked again only when its layout, the
    // style sheets its frames come from or the UI scale changed.
    struct HpStamp {
        std::unique_ptr<CHUDProgressBar> pBar;
        bool bApplied = false;
        HeadBarTemplate Applied;
        bool bBlankKnown = false;
        uint32_t nBlankStyleChanges = 0;
        float fBlankScale = 0.0f;
    };
    HpStamp m_HpStamps[2];
    // Per stamp, whether it draws nothing at all as laid out this frame:
    // its plates skip it.
    bool m_bHpStampBlank[2] = {};
    // True when the stamp was laid out again.
    static bool ApplyBarTemplate(HpStamp& stamp, bool read, const HeadBarTemplate& bar);
    void ReadStampBlank(size_t index, bool laidOut);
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

    // What a player's plate shows that changes only with the record's
    // texts and ids, the title and VIP templates and the friend lists. No
    // notice tells the plates that a record changed, so the record's fields
    // it is made of are kept and compared each frame; the friend mark is
    // renewed on the sociality spec's change serial.
    struct PlayerLook {
        char szName[sizeof(CHAR_DATA::szName)] = {};
        char szSpouseName[sizeof(CHAR_DATA::szSpouseName)] = {};
        char szGangName[sizeof(CHAR_DATA::szGangName)] = {};
        int32_t nTitleId = -1;
        uint32_t nVipTitles[2] = {};
        std::u16string Name;
        std::u16string TitleLine; // empty: no title line
        uint32_t nTitleColour = 0;
        std::u16string GangLine;  // empty: no gang line
        bool bVipShown[2] = {};
        int32_t nVipStyles[2] = {};
        HUD_SIZE VipSizes[2];
        const void* pSocial = nullptr;
        uint32_t nSocialSerial = 0;
        bool bFriendMark = false;
        bool bFriendKnown = false;
        uint32_t nSerial = 0; // NextLookSerial when the texts were last made
        // The record last found to match, and the object manager's count of
        // record changes then: the same record at the same count matches.
        const void* pCheckedRecord = nullptr;
        uint64_t nCheckedAt = 0;
    };
    // The same for an NPC's own name, title and function picture.
    struct NpcLook {
        char szName[32] = {};
        char szTitle[64] = {};
        uint32_t nTemplateId = 0;
        std::u16string Name;
        std::u16string Title;
        int32_t nFuncFlag = 0;
        // A pet's or a partner's line of its owner, made for the kind and
        // the owner's name kept here (0: not made; a new look makes it
        // again).
        int32_t nOwnerKind = 0;
        char szOwnerName[sizeof(CHAR_DATA::szName)] = {};
        std::u16string OwnerLine;
        uint32_t nSerial = 0; // NextLookSerial when a text was last made
        // The function picture's set (null: none), from the style sheets of
        // the look's generation.
        const HUDBGTextureSet* pFuncSet = nullptr;
        const void* pCheckedRecord = nullptr; // as PlayerLook's
        uint64_t nCheckedAt = 0;
    };

    // The texts of the plates' lines, kept for as long as the plates are
    // drawn; found by key through an open-addressed index (slot = plate
    // index + 1, 0 free) that grows only with the crowd.
    static constexpr uint32_t kPlateLines = 6;
    // What the walk over every object reads each frame comes first (the
    // key, the lines, the kept flags, record and projection: the first
    // three cache lines); what changes only on an event after it.
    struct PlateTexts {
        uint64_t nKey = 0;
        uint32_t nFrame = 0; // m_nPlateFrame when last drawn
        uint32_t nSeen = 0;  // and when last walked over
        CHUDText* pLines[kPlateLines] = {};
        KeptFlags Flags;
        KeptRecord Record;
        KeptProjection Projection;
        AnchorSocket Anchor;
        // The look's string each line was last given and the look's serial
        // then (null: a text of the frame, compared each time).
        const std::u16string* pLineSources[kPlateLines] = {};
        uint32_t nLineSerials[kPlateLines] = {};
        // The looks, valid while nLookGeneration is the manager's and the
        // plate shows the same character (nLookId).
        uint32_t nLookGeneration = 0;
        uint64_t nLookId = 0;
        std::unique_ptr<PlayerLook> pPlayer;
        std::unique_ptr<NpcLook> pNpc;
        // The speaker's bubble as last found, valid for the same id while
        // no bubble of a speaker of its slot came or went (nBubbleSerial
        // is the slot's count of changes then).
        bool bBubbleKnown = false;
        uint32_t nBubbleSerial = 0;
        uint64_t nBubbleId = 0;
        CHUDRichLabel* pBubble = nullptr;
        // The frame around the plate's bubble, made at its first bubble.
        std::unique_ptr<CHUDSplitFrame> pBubbleFrame;
    };
    // A look was found to match the record: it matches while the record
    // count stays (unknown count: nothing is noted).
    void NoteLookChecked(const void*& checked, uint64_t& at, const void* record) const
    {
        checked = m_Frame.bRecordChangesKnown ? record : nullptr;
        at = m_Frame.nRecordChanges;
    }
    PlayerLook& RenewPlayerLook(PlateTexts& plate, const CHAR_DATA* data);
    NpcLook& RenewNpcLook(PlateTexts& plate, uint64_t id, const NpcInfoEntry* npc);
    const std::u16string& OwnerLine(NpcLook& look, int32_t kind, const CHAR_DATA* owner);
    bool FriendMark(PlayerLook& look);
    std::vector<PlateTexts> m_Plates;
    std::vector<uint32_t> m_PlateIndex;
    PlateTexts* m_pPlate = nullptr;
    uint32_t m_nPlateLine = 0;
    uint32_t m_nPlateFrame = 0;
    // The plate of the key, or null; AddPlate makes one.
    PlateTexts* FindPlate(uint64_t key);
    PlateTexts* AddPlate(uint64_t key);
    // The registry's entries of one kind as last collected, good while the
    // registry and its count of changes stay; and their plates as last
    // found, good while the plates also stay where they are
    // (m_nPlateMoves).
    struct WalkList {
        std::vector<ClientObjectRegistryEntry> Entries;
        bool bKnown = false;
        const CClientObjectRegistry* pRegistry = nullptr;
        uint64_t nChanges = 0;
        // Plates[i] is entry i's plate index + 1 (0: a null object).
        std::vector<uint32_t> Plates;
        bool bPlatesKnown = false;
        uint32_t nPlateMoves = 0;
    };
    enum WalkKind : size_t { kWalkPlayers, kWalkNpcs, kWalkModels, kWalkItems, kWalkKinds };
    // The list of the kind, collected again when the registry changed.
    const WalkList& Collect(const CClientObjectRegistry& registry, WalkKind kind);
    // The plates of the list's entries, made when missing (so that an
    // object not drawn keeps its flags, record and projection too), found
    // again only when the list or the plates' places changed. Each walk
    // marks its plates seen as it goes.
    void FindWalkPlates(WalkList& list);
    PlateTexts* WalkPlate(const WalkList& list, size_t i)
    {
        return list.Plates[i] ? &m_Plates[list.Plates[i] - 1] : nullptr;
    }
    void IndexPlates();
    void FreePlates();

    FrameLooks m_Frame;
    // The style sheets' and the string table's counts of changes when the
    // frame's styles, colour and formats were last looked up (unknown: not
    // yet); they are looked up again when a count moved.
    bool m_bSheetLooksKnown = false;
    uint32_t m_nSheetStyleChanges = 0;
    bool m_bFormatsKnown = false;
    uint32_t m_nFormatStringChanges = 0;
    // Bumped when what every look is made of changes: the style sheets and
    // string table (Init, after they load) or the data templates (another
    // g_pDataTemplate; the tables themselves stay as loaded).
    uint32_t m_nLookGeneration = 1;
    // Every making of a look's texts takes the next serial, never 0.
    uint32_t m_nLookSerials = 0;
    uint32_t NextLookSerial() { return ++m_nLookSerials != 0 ? m_nLookSerials : ++m_nLookSerials; }
    const void* m_pLookTemplates = nullptr;
    // Per slot of speaker ids, bumped when a bubble of a speaker of that
    // slot comes or goes.
    static constexpr size_t kBubbleSlots = 256;
    uint32_t m_BubbleSlotChanges[kBubbleSlots] = {};
    // The bubbles' own clock: the sum of the frame times UpdateBubbles saw;
    // and the ends of the bubbles' lines, soonest first (a heap).
    double m_dBubbleClock = 0.0;
    uint32_t m_nBubbleEnds = 0;
    std::vector<BubbleEnd> m_BubbleEnds;

    WalkList m_Walks[kWalkKinds];
    // Bumped whenever plates leave m_Plates and the others move up (or all
    // go): plate indexes found before no longer hold.
    uint32_t m_nPlateMoves = 0;
    std::u16string m_Scratch[4];
};
