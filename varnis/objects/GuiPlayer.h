// The copy of a character that windows show (the own character, another
// player's view, the fitting room): its look is built from the record in the
// window model tables with the same components as a player's, a transform
// and a fashion beside the body, and a weapon holder. It neither moves nor
// casts, and rebuilds at most every 0.2 s.
#pragma once

#include <cstdint>

#include "GameObjectBase.h"

struct CHAR_DATA;
class CGuiPlayerComponent;
class CPlayerWeapon;
class CTransformComponent;

class CGuiPlayer : public CGameObjectBase {
public:
    static constexpr float kFirstUpdateDelay = 0.06f;
    static constexpr float kUpdateDelay = 0.1f;
    static constexpr float kRefreshInterval = 0.2f;
    static constexpr uint32_t kMessageRefresh = 104;

    CGuiPlayer();
    ~CGuiPlayer() override;

    uint32_t OnUpdate() override;
    uint32_t GetObjectKind() override { return kObjectKindGuiPlayer; }
    bool IsFemale() override;
    int32_t OnObjectMessageId(uint32_t messageId, HOBJECT sender, IMessageReader* message) override;
    uint32_t OnObjectInitialUpdate(float parameter) override;

    // One changed field of the shown record (its first word).
    virtual void OnCharDataChanged(const CHAR_DATA& before, const CHAR_DATA& after, uint32_t field);

    void SetViewMode(int32_t mode) { m_nViewMode = mode; }
    int32_t GetViewMode() const { return m_nViewMode; }
    // Shows the transform of that model; 0 goes back to the body.
    void SetTransformModel(uint32_t modelId);
    void SetFashionModel(uint32_t attachmentId);
    // False when a fashion could not be shown (the body shows then).
    bool ApplyFashion(uint32_t attachmentId);
    // Dresses the model from the whole record.
    void RefreshAppearance();
    void OnCharDataField(const CHAR_DATA& before, const CHAR_DATA& after, int32_t oldValue, int32_t newValue,
                         uint32_t field);
    // Marks every child model the window model owns as one (user flag 0x2000).
    void MarkAttachments();

    IComponent* GetAppearanceComponent() const;
    CTransformComponent* GetTransformComponent() const { return m_pTransform; }
    CTransformComponent* GetFashionComponent() const { return m_pFashion; }
    CPlayerWeapon* GetWeapon() const { return m_pWeapon; }

private:
    void SwitchTo(IComponent* next);
    bool IsTransformCurrent() const;
    const CHAR_DATA* GetRecord();

    int32_t m_nViewMode = 0;
    CGuiPlayerComponent* m_pAppearance;
    CTransformComponent* m_pTransform;
    CTransformComponent* m_pFashion;
    CPlayerWeapon* m_pWeapon;
    float m_fLastRefresh = 0.0f;
};
