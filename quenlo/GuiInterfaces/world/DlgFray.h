// The equipment wear figure on the world screen: nine body parts, each
// turning to a worn or broken picture when the item equipped there runs low
// on durability; shown only while some part is worn. One instance, made
// with the world screen.
#pragma once

#include <cstdint>

#include "HUDDialog.h"

class CHUDPicture;
class IMessageReader;
struct ItemBlock;

class DlgFray;
inline DlgFray* g_pDlgFray = nullptr;

class DlgFray : public CHUDDialog {
public:
    static constexpr int kParts = 9;
    // 0 fine, 1 worn (at most 30 % left), 2 broken (at most 10 % left).
    static int32_t WearState(const ItemBlock* item);

    DlgFray();
    ~DlgFray() override;
    int OnInitDialog() override;

    void Refresh();
    CHUDPicture* GetPart(int index) const { return index >= 0 && index < kParts ? m_pParts[index] : nullptr; }
    bool IsWorn() const { return m_bWorn; }
    // The background style a part shows.
    int32_t GetPartStyle(int index) const { return index >= 0 && index < kParts ? m_nStyles[index] : 0; }

private:
    void SetPartStyle(int index, int32_t style);
    uint32_t OnPlayerLogin(uint32_t eventId, IMessageReader* reader);
    uint32_t OnPlayerLogout(uint32_t eventId, IMessageReader* reader);
    uint32_t OnItemUpdate(uint32_t eventId, IMessageReader* reader);
    uint32_t OnFrayNotify(uint32_t eventId, IMessageReader* reader);

    CHUDPicture* m_pParts[kParts] = {};
    int32_t m_nStyles[kParts] = {};
    bool m_bWorn = false;
};
