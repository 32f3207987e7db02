// The name cell of the friend list: the friend's name centred in the cell,
// with up to two VIP title pictures directly left of it (the partner
// platform's left of the game's).
#pragma once

#include "HUDPanel.h"

class CHUDLabel;
class CHUDPicture;
struct BuddyInfoEntry;

class PanelFriendName : public CHUDPanel {
public:
    explicit PanelFriendName(CHUDContainer* parent);
    int OnInitPanel() override;

    // Hides both pictures, centres the name, then shows the pictures of the
    // buddy's VIP titles that have a title record.
    void SetVip(const BuddyInfoEntry& buddy);

    CHUDLabel* GetNameLabel() const { return m_pLblName; }
    CHUDPicture* GetGameVipPicture() const { return m_pPicGameVip; }
    CHUDPicture* GetPellixVipPicture() const { return m_pPicPellixVip; }

private:
    CHUDPicture* m_pPicPellixVip = nullptr;
    CHUDPicture* m_pPicGameVip = nullptr;
    CHUDLabel* m_pLblName = nullptr;
};
