// Slot objects: what a slot control shows. An icon with optional count and
// label texts, a state overlay, marks and animated sprites, which knows what
// it stands for (an item, a skill, a buff, a partner, a reward ...) and
// builds its own tooltip from the game data. Objects are reference counted
// by the slots that hold them and made and destroyed only through the object
// bank manager; the creation functions below hand them out with no
// reference.
#pragma once

#include <cstddef>
#include <new>

#include <array>
#include <cstring>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "DAOPartner.h"
#include "HUDBGImage.h"
#include "HUDGeometry.h"
#include "SlotRecords.h"

class CHUDText;
class CBuffInfo;
class CHUDSprite;
class CHUDRenderMessage;
class IHUDTips;
struct ItemTemplate;
struct SpellTemplate;
struct TrumpInfoEntry;
using TrumpDetail = TrumpInfoEntry;

// Object kinds.
enum ESlotObjectKind : int32_t {
    kSlotItem = 2,
    kSlotSkill = 3,
    kSlotRecord = 5,
    kSlotBuff = 6,
    kSlotShortcutFunc = 7,
    kSlotGang = 8,
    kSlotPartner = 9,
};

// State bits.
constexpr int32_t kSlotStateNoUse = 0x4;    // the player cannot use it yet
constexpr int32_t kSlotStateDragging = 0x8; // set while dragged
constexpr int32_t kSlotStateNoDrag = 0x0b;  // any of these forbids a drag

// Style ids and sprite files.
constexpr int32_t kSlotOverlayColours[3] = {1301, 1302, 1303};
constexpr int32_t kSlotCountFontStyle = 1009;
constexpr int32_t kSlotBindMarkStyle = 2113;
constexpr int32_t kSlotSecondMarkStyle = 1000486;
constexpr int32_t kSlotRewardIcon = 60206;
extern const char kSlotCooldownSprite[];
extern const char kSlotGainSprite[];
extern const char kSlotSkillGlowSprite[];
extern const char kSlotBuffBlinkSprite[];

class CSlotObject {
public:
    explicit CSlotObject(int32_t kind);
    // Their memory comes from the object banks' pools.
    static void* operator new(size_t size);
    static void* operator new(size_t size, const std::nothrow_t&) noexcept;
    static void operator delete(void* memory, size_t size) noexcept;
    CSlotObject(const CSlotObject&) = delete;
    CSlotObject& operator=(const CSlotObject&) = delete;

    // --- virtual operations, in slot order ----------------------------------
    // Frees the texts to the text pool and the sprites to the sprite pool.
    virtual ~CSlotObject();
    virtual void SetSize(const HUD_SIZE& size);
    virtual void Render(CHUDRenderMessage* message) = 0;
    // One reference less; the last one gives the object back to the banks.
    virtual void Release();
    virtual IHUDTips* CreateTips() = 0;
    virtual void SetCountText(const std::u16string& text);
    virtual void SetLabelText(const std::u16string& text);
    virtual void SetAlpha(uint8_t alpha);
    virtual void DrawCount(CHUDRenderMessage* message);

    // --- plain operations -----------------------------------------------------
    int32_t GetKind() const { return m_Kind; }
    void AddRef() { ++m_References; }
    int32_t GetRefCount() const { return m_References; }
    int32_t GetState() const { return m_State; }
    void AddState(int32_t bits) { m_State |= bits; }
    void RemoveState(int32_t bits) { m_State &= ~bits; }
    int32_t GetID() const { return m_ID; }
    void SetID(int32_t id) { m_ID = id; }

    // The icon takes the BG style of that id; an id without a style keeps it.
    void SetIcon(int32_t bgStyleId);
    HUD_SIZE GetSize() const { return m_Icon.GetSize(); }
    // The icon's current style record (the drag icon).
    const HUDBGTextureSet* GetDragIcon() const { return m_Icon.GetStyle(); }
    int32_t GetIconStyleId() const { return m_IconStyleId; }

    void SetEffectSprite(const char* file);
    void SetMarkSprite(const char* file);
    void SetExtraSprite(const char* file);
    CHUDSprite* GetEffectSprite() const { return m_pEffectSprite; }
    CHUDSprite* GetMarkSprite() const { return m_pMarkSprite; }
    CHUDSprite* GetExtraSprite() const { return m_pExtraSprite; }
    CHUDText* GetCountText() const { return m_pCountText; }
    CHUDText* GetLabelText() const { return m_pLabelText; }
    const std::u16string& GetCountString() const;
    uint32_t GetOverlayColour(int index) const { return m_OverlayColours[index]; }
    // The colours of the three overlay styles, read again.
    void ReadOverlayColours();

protected:
    void DrawIcon(CHUDRenderMessage* message);
    void DrawStateOverlay(CHUDRenderMessage* message);
    void DrawLabel(CHUDRenderMessage* message);
    void DrawSpriteCentred(CHUDSprite* sprite, CHUDRenderMessage* message);
    void DrawSprites(CHUDRenderMessage* message);

    int32_t m_Kind;
    int32_t m_References = 0;
    int32_t m_State = 0;
    CHUDBGImage m_Icon;
    int32_t m_IconStyleId = 0;
    uint32_t m_OverlayColours[3] = {};
    CHUDText* m_pCountText = nullptr;
    CHUDText* m_pLabelText = nullptr;
    CHUDSprite* m_pEffectSprite = nullptr;
    CHUDSprite* m_pMarkSprite = nullptr;
    CHUDSprite* m_pExtraSprite = nullptr;
    int32_t m_ID = 0;
};

// Kind 2: an item. Sub-kinds: 1 an item in one of the player's containers,
// 2 an item record owned by the caller, 3 an item template, 4 a talisman
// item, 6 a sale-agent item, 7 mall or gold-trade goods, 8 a shop's item
// template.
class CItemSlotObject : public CSlotObject {
public:
    CItemSlotObject();
    ~CItemSlotObject() override;

    void Render(CHUDRenderMessage* message) override;
    IHUDTips* CreateTips() override;
    void SetAlpha(uint8_t alpha) override;

    int32_t GetSubKind() const { return m_SubKind; }
    void SetSubKind(int32_t subKind) { m_SubKind = subKind; }
    // The live item (sub-kind 1), the stored record (2; 4 without a key),
    // the item found by key (4 with a key), else null.
    const ItemImage* GetItem() const;
    // The stored talisman record, or the one found by key (sub-kind 4).
    const TrumpDetail* GetTrump() const;
    void SetLocation(uint8_t containerId, uint8_t slotIndex);
    uint8_t GetContainer() const { return m_Container; }
    uint8_t GetSlot() const { return m_Slot; }
    // Sub-kinds 2 and 3, and 4 without a key: the object keeps a copy of
    // the record (null: none). A window's or a spec's record may be erased
    // or moved by any server message while a slot, a drag or a link still
    // holds the object, so none of these keeps a pointer to it.
    void SetItemRecord(const ItemImage* item);
    // The live item as it was when the object was made (sub-kind 1).
    void KeepMadeFrom(const ItemImage& item)
    {
        m_MadeFrom = item;
        m_bMadeFrom = true;
    }
    bool IsMadeFrom(const ItemImage& item) const
    {
        return m_bMadeFrom && std::memcmp(&m_MadeFrom, &item, sizeof(item)) == 0;
    }
    void SetTrumpRecord(const TrumpDetail* talisman) { m_pTrump = talisman; }
    // The partner record (its copy), the sale agent's record (its
    // SaleAgentView::kSize bytes) and the goods record (GoodsView::kSize
    // bytes) are kept as copies too.
    void SetPartnerRecord(const PartnerRecord* partner);
    const PartnerRecord* GetPartnerRecord() const { return m_Partner ? &*m_Partner : nullptr; }
    void SetSaleRecord(const void* sale);
    const void* GetSaleRecord() const { return m_Sale ? m_Sale->data() : nullptr; }
    void SetGoodsRecord(const void* goods);
    const void* GetGoodsRecord() const { return m_pGoods ? m_pGoods->data() : nullptr; }
    // The 37-byte key text (shorter keys end at their NUL).
    void SetItemKey(const char* key);
    const char* GetItemKey() const { return m_Key.data(); }
    // A value or record the template tooltip takes along.
    void SetTipsExtra(intptr_t value) { m_TipsExtra = value; }
    void SetTipsOption(uint8_t option) { m_TipsOption = option; }
    void ShowBindMark(bool show) { m_bBindMark = show; }
    void ShowSecondMark(bool show) { m_bSecondMark = show; }
    bool IsBindMarkShown() const { return m_bBindMark; }
    bool IsSecondMarkShown() const { return m_bSecondMark; }
    // A path loads the quality frame (looping, shown); null hides it.
    void SetQualitySprite(const char* path);
    CHUDSprite* GetQualitySprite() const { return m_pQualitySprite; }

private:
    const ItemImage* StoredItem() const { return m_Item ? &*m_Item : nullptr; }

    int32_t m_SubKind = 0;
    std::array<char, ItemView::kKeySize + 1> m_Key = {};
    std::optional<ItemImage> m_Item;
    const TrumpDetail* m_pTrump = nullptr;
    std::optional<PartnerRecord> m_Partner;
    std::optional<std::array<uint8_t, SaleAgentView::kSize>> m_Sale;
    std::unique_ptr<std::array<uint8_t, GoodsView::kSize>> m_pGoods;
    intptr_t m_TipsExtra = 0;
    uint8_t m_Container = 0;
    uint8_t m_Slot = 0;
    CHUDBGImage m_BindMark;
    bool m_bBindMark = false;
    CHUDBGImage m_SecondMark;
    bool m_bSecondMark = false;
    CHUDSprite* m_pQualitySprite = nullptr;
    uint8_t m_TipsOption = 0;
    ItemImage m_MadeFrom{};
    bool m_bMadeFrom = false;
};

// Kind 3: a skill; sub-kind 1 a learnt skill (id, level), 2 a template.
class CSkillSlotObject : public CSlotObject {
public:
    CSkillSlotObject() : CSlotObject(kSlotSkill) {}
    void Render(CHUDRenderMessage* message) override;
    IHUDTips* CreateTips() override;

    int32_t m_SubKind = 0;
    uint32_t m_SkillId = 0;
    uint32_t m_Level = 0;
    int32_t m_TipsArgs[2] = {};
};

// Kind 5: a record; sub-kind 0 an action, 1 a reward.
class CRecordSlotObject : public CSlotObject {
public:
    CRecordSlotObject() : CSlotObject(kSlotRecord) {}
    void Render(CHUDRenderMessage* message) override;
    IHUDTips* CreateTips() override;

    int32_t m_SubKind = 0;
    const void* m_pRecord = nullptr;
};

// Kind 6: a buff of an object.
class CBuffSlotObject : public CSlotObject {
public:
    CBuffSlotObject() : CSlotObject(kSlotBuff) {}
    void Render(CHUDRenderMessage* message) override;
    IHUDTips* CreateTips() override;
    // Stores the buff's id, duration flag, remaining seconds and the start
    // time; the count is the stack count in red from 2 on. The buff itself
    // is not kept: the list it came from may change with any server
    // message while the object lives, so the tooltip looks it up again by
    // its owner (an object's buffs, or a team member's); without an owner
    // there is no tooltip.
    void InitBuff(const CBuffInfo* buff);
    void SetObjectId(uint64_t objectId)
    {
        m_ObjectId = objectId;
        m_Owner = kBuffOfObject;
    }
    void SetTeamMember(uint64_t memberId)
    {
        m_ObjectId = memberId;
        m_Owner = kBuffOfTeamMember;
    }
    // The blink sprite's rule at this moment.
    void UpdateBlink();

    enum EOwner : uint8_t { kBuffOfNobody, kBuffOfObject, kBuffOfTeamMember };
    uint32_t m_BuffId = 0;
    bool m_bHasDuration = false;
    int32_t m_RemainingAtStart = 0;
    float m_StartTime = 0.0f;
    uint64_t m_ObjectId = 0;
    EOwner m_Owner = kBuffOfNobody;
};

// Kind 7: a shortcut-bar function (a copy of its 304-byte record).
class CShortcutFuncSlotObject : public CSlotObject {
public:
    CShortcutFuncSlotObject() : CSlotObject(kSlotShortcutFunc) {}
    void Render(CHUDRenderMessage* message) override;
    IHUDTips* CreateTips() override;

    std::array<uint8_t, ShortcutFuncView::kSize> m_Record = {};
    bool m_bValid = false;
};

// Kind 8: a gang record.
class CGangSlotObject : public CSlotObject {
public:
    CGangSlotObject() : CSlotObject(kSlotGang) {}
    void Render(CHUDRenderMessage* message) override;
    IHUDTips* CreateTips() override;

    const void* m_pRecord = nullptr;
};

// Kind 9: a partner of the partner list.
class CPartnerSlotObject : public CSlotObject {
public:
    CPartnerSlotObject() : CSlotObject(kSlotPartner) {}
    void Render(CHUDRenderMessage* message) override;
    IHUDTips* CreateTips() override;

    const void* m_pRecord = nullptr;
};

// --- Creation functions (null on a null argument or a missing template) ---
CItemSlotObject* CreateItemSlotObject(const ItemImage* item, int32_t subKind);
CItemSlotObject* CreateItemTemplateSlotObject(const ItemTemplate* item);
CItemSlotObject* CreateItemInstanceSlotObject(const PartnerRecord* partner, const ItemImage* item);
CItemSlotObject* CreateEquipSlotObject(const ItemImage* item, const TrumpDetail* talisman);
CItemSlotObject* CreateTrumpKeySlotObject(const ItemImage* item, const TrumpDetail* talisman);
CItemSlotObject* CreateGoodsSlotObject(const void* goods);
CItemSlotObject* CreateShopItemSlotObject(const ItemTemplate* item);
CItemSlotObject* CreateSaleAgentSlotObject(const void* sale);
CSkillSlotObject* CreateSkillTemplateSlotObject(const SpellTemplate* skill);
CSkillSlotObject* CreateSkillSlotObject(uint32_t skillId, uint32_t level);
CBuffSlotObject* CreateBuffSlotObject(const CBuffInfo* buff, uint32_t flags);
CRecordSlotObject* CreateRewardSlotObject(const void* reward);
CRecordSlotObject* CreateActionSlotObject(const void* action);
CShortcutFuncSlotObject* CreateShortcutFuncSlotObject(const void* record);
CGangSlotObject* CreateGangSlotObject(const void* gang);
CPartnerSlotObject* CreatePartnerSlotObject(const void* partner);

// The talisman grade 1 to 9 from its five aptitudes; -1 without a record or
// without the aptitudes.
int32_t ComputeTrumpGrade(const TrumpDetail* talisman);
// The grade 1 to 9 of five aptitudes (physical and magic attack and defence,
// hit points).
int32_t ComputeTrumpGradeOfAptitudes(const int32_t (&aptitudes)[5]);
// The quality frame's sprite path of an item, or null.
const char* GetQualitySpritePath(const ItemTemplate* item, const ItemImage* record, const TrumpDetail* talisman);
