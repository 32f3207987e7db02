// The quick mount slot: a one-slot window left of the system prompt that
// shows the mount item the server names as the quick-ride item, uses it on
// a click and can be dragged by its slot. One instance, made with the world
// screen; the client's quick-ride key reaches it through g_pDlgFastRide.
#pragma once

#include <cstdint>

#include "HUDDialog.h"

class CHUDSlot;
class IMessageReader;

class DlgFastRide;
inline DlgFastRide* g_pDlgFastRide = nullptr;

class DlgFastRide : public CHUDDialog {
public:
    static constexpr int32_t kSlotKind = 50;

    DlgFastRide();
    ~DlgFastRide() override;
    int OnInitDialog() override;
    void OnMouseMove(CHUDMouseMessage* message) override;
    void OnLButtonUp(CHUDMouseMessage* message) override;

    bool HasMount() const;
    void UseMount();
    int32_t GetMountTemplateId() const { return m_nMountTemplateId; }
    CHUDSlot* GetSlot() const { return m_pSlot; }

private:
    uint32_t OnGameEvent(uint32_t eventId, IMessageReader* reader);
    void ClearSlot();
    void ResolveMount(uint32_t templateId);
    void ReResolve();
    void EndDrag();

    CHUDSlot* m_pSlot = nullptr;
    int32_t m_nMountTemplateId = -1;
    HUD_POSITION m_DragOffset;
    bool m_bDragging = false;
};
