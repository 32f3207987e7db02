// The equipment page of the window that inspects another player: the
// observed character's twenty equipment slots, a turnable preview of the
// character, its guild and spouse, its combat values and up to nine stars
// for its equipment's star level. The hosting window gives it the preview
// model and refreshes it when the view data arrive.
#pragma once

#include <cstdint>

#include "HUDPanel.h"
#include "ItemDAO.h"
#include "TrumpSpec.h"
#include "DAOPartner.h"
#include "ltbasedefs.h"

class CHUDButton;
class CHUDLabel;
class CHUDModelPicture;
class CHUDSlot;
class CHUDWindow;
struct ObserverCharInfoEntry;

class PanelPlayerViewEquipment : public CHUDPanel {
public:
    // Body slots: the index of the slot array and the slot index an
    // observed item carries.
    enum : int32_t {
        BODY_SLOT_WEAPON = 0,
        BODY_SLOT_HEAD,
        BODY_SLOT_CLOAK,
        BODY_SLOT_SHOULDER,
        BODY_SLOT_CLOTHES,
        BODY_SLOT_GLOVE,
        BODY_SLOT_BELT,
        BODY_SLOT_TROUSERS,
        BODY_SLOT_SHOES,
        BODY_SLOT_DECORATE1,
        BODY_SLOT_DECORATE2,
        BODY_SLOT_TRUMP1,
        BODY_SLOT_TRUMP2,
        BODY_SLOT_TRUMP3,
        BODY_SLOT_PET,
        BODY_SLOT_NECKLACE,
        BODY_SLOT_RING1,
        BODY_SLOT_RING2,
        BODY_SLOT_INCENSE,
        BODY_SLOT_FASHION,
        BODY_SLOT_COUNT
    };
    static constexpr int32_t kStarCount = 9;
    static constexpr int32_t kTrumpSlots = 3;
    static constexpr float kInitialSpeed = 1.0f;
    static constexpr float kAcceleration = 1.0f;
    static constexpr float kMaxSpeed = 6.0f;
    static constexpr const char* kStarSprite = "hud\\Sprite\\ItemLevelSpr\\TrumpStarSpr.spr";

    explicit PanelPlayerViewEquipment(CHUDContainer* parent);
    ~PanelPlayerViewEquipment() override;
    int Render(CHUDRenderMessage* message) override;
    void OnPanelShow() override;
    void OnPanelHide() override;
    int OnInitPanel() override;

    // Empties the slots, then shows the equipment and the values; true when
    // both could be shown.
    bool Refresh();
    bool ShowEquipment();
    bool ShowValues();
    void ShowStars();
    void SetModel(HOBJECT object);
    void ResetRotation();

    // (points x factor x level rate + base) x 100.
    static float Rate(float base, int32_t points, float levelRate, float factor);

    CHUDModelPicture* GetPreview() const { return m_pMpicPreview; }
    CHUDSlot* GetSlot(int32_t bodySlot) const;
    CHUDWindow* GetStar(int32_t index) const;
    float GetYaw() const { return m_fYaw; }
    float GetTurnSpeed() const { return m_fSpeed; }

private:
    void StartTurning();
    void EmptySlots();
    void SetRate(CHUDLabel* label, const char* key, float rate);

    CHUDLabel* m_pLblGang = nullptr;
    CHUDLabel* m_pLblFight = nullptr;
    CHUDLabel* m_pLblLevel = nullptr;
    CHUDSlot* m_pSlotEquit[BODY_SLOT_COUNT] = {};
    CHUDModelPicture* m_pMpicPreview = nullptr;
    CHUDLabel* m_pLblAttack = nullptr;
    CHUDLabel* m_pLblAtkSpeed = nullptr;
    CHUDLabel* m_pLblHitRate = nullptr;
    CHUDLabel* m_pLblStrongHitRate = nullptr;
    CHUDLabel* m_pLblPhyDodgeRate = nullptr;
    CHUDLabel* m_pLblMgcDodgeRate = nullptr;
    CHUDLabel* m_pLblPhyDef = nullptr;
    CHUDLabel* m_pLblMgcDef = nullptr;
    CHUDLabel* m_pLblPhyToughLv = nullptr;
    CHUDLabel* m_pLblMgcToughLv = nullptr;
    CHUDLabel* m_pLblSpouse = nullptr;
    CHUDLabel* m_pLblSpouseName = nullptr;
    CHUDButton* m_pBtnTurnLeft = nullptr;
    CHUDButton* m_pBtnTurnRight = nullptr;
    CHUDWindow* m_pPicStar[kStarCount] = {};

    // The records the slot objects show stay with the page until the next
    // refresh.
    ITEM_INSTANCE m_Items[BODY_SLOT_COUNT] = {};
    TrumpDetail m_Trumps[kTrumpSlots] = {};
    PartnerRecord m_Partner = {};

    float m_fPitch = 0.0f;
    float m_fYaw = 0.0f;
    float m_fRoll = 0.0f;
    float m_fSpeed = 0.0f;
    float m_fLastTime = 0.0f;
};
