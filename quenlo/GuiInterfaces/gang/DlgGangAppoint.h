// The gang post appointment window: the gang's 18 posts, each with a combo
// box of the members who may take it and an edit box for the post's own
// title. The leader and the deputy appoint and rename; any member may apply
// for the leadership. The gang tab appoints through it from its menus.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "HUDDialog.h"

class CHUDButton;
class CHUDComboBox;
class CHUDEditBox;
class CHUDListItem;
class IMessageReader;
struct GuildLevelTemplate;

// One post of the gang: who may change its combo box (leader, deputy,
// anybody else), and the fee field of the gang level's record.
struct GangPostRow {
    uint8_t byLeader;
    uint8_t byDeputy;
    uint8_t byOthers;
    int32_t nPost;
    int32_t GuildLevelTemplate::*pFee; // null: no fee
};

class DlgGangAppoint;
inline DlgGangAppoint* g_pDlgGangAppoint = nullptr;

class DlgGangAppoint : public CHUDDialog {
public:
    static constexpr int32_t kPosts = 18;
    static constexpr int32_t kFirstElite = 7;
    static constexpr int32_t kDefaultEliteCount = 4;
    static constexpr int32_t kTitleLength = 10;
    static constexpr int32_t kFirstTitleEditId = 40001;

    static const GangPostRow GangPostTable[kPosts];

    DlgGangAppoint(CHUDContainer* parent = nullptr, int32_t id = -1, const HUD_RECT& rect = HUD_RECT());
    ~DlgGangAppoint() override;
    int OnInitDialog() override;
    // Showing refreshes only: no show sound, no event 103.
    void OnShow() override;
    void OnKeyDown(CHUDKeyMessage* message) override;

    // The post's own title when set, else the data tables' name of the post.
    std::u16string GetPostTitleName(int32_t post) const;
    static bool IsOrdinaryPost(int32_t post) { return post == 0 || post == 15 || post == 16 || post == 17; }
    int32_t GetEliteCount() const { return m_nEliteCount; }
    void ResetEliteCount() { m_nEliteCount = kDefaultEliteCount; }
    // From a combo box: the items and no member; from the gang tab's menus:
    // no items and the member's character id.
    // The asker is the window whose control asked (this window's combo box,
    // or the gang tab's panel with its menu): the answer counts while it shows.
    void AssignPost(CHUDListItem* chosen, CHUDListItem* previous, int32_t post, uint32_t memberId, CHUDWindow* asker);

    void Refresh();
    void ApplyEliteRule();
    void SendTitleChanges();
    void ApplyForLeader();
    void Reset();

    CHUDComboBox* GetCombo(int32_t post) const { return post >= 0 && post < kPosts ? m_pCombos[post] : nullptr; }
    CHUDEditBox* GetTitleEdit(int32_t post) const { return post >= 0 && post < kPosts ? m_pEdits[post] : nullptr; }
    CHUDButton* GetEnsureButton() const { return m_pBtnEnsureChange; }
    CHUDButton* GetApplyLeaderButton() const { return m_pBtnApplyLeader; }
    const std::string& GetCustomTitle(int32_t post) const { return m_Titles[size_t(post)]; }

private:
    uint32_t OnEvent(uint32_t eventId, IMessageReader* reader);
    void Revert(int32_t post);
    void ShowTitles();
    bool IsOfficer() const;

    CHUDComboBox* m_pCombos[kPosts] = {};
    CHUDEditBox* m_pEdits[kPosts] = {};
    CHUDButton* m_pBtnEnsureChange = nullptr;
    CHUDButton* m_pBtnApplyLeader = nullptr;
    CHUDButton* m_pBtnHelp = nullptr;
    CHUDButton* m_pBtnClose = nullptr;
    CHUDButton* m_pBtnClose2 = nullptr;
    int32_t m_nEliteCount = kDefaultEliteCount;
    std::array<std::string, kPosts> m_Titles;
    // Set while the window itself selects combo items.
    bool m_bSelecting = false;
};
