// The bar of minimised private chats: a talk-bubble button per listed
// partner (five buttons, then five more entries in an overflow menu behind a
// sixth button); a button flashes while a message waits. A press restores
// the chat, a right click offers restore or close. Dragged by its grip.
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "HUDDialog.h"

class CHUDButton;
class CHUDMenu;
class CHUDMessage;
class CHUDNotifyMessage;
class CHUDResizeButton;
class IMessageReader;
struct HUDSplitStyle;

class DlgChatP2PMin : public CHUDDialog {
public:
    static constexpr int32_t kButtons = 5;
    static constexpr int32_t kOverflowItems = 5;
    static constexpr int32_t kMenuWidth = 112;
    static constexpr int32_t kSplitStyleHoverless = 1201;

    DlgChatP2PMin() : CHUDDialog(nullptr, -1, HUD_RECT()) {}
    ~DlgChatP2PMin() override;
    void OnMouseEnter(CHUDMouseMessage* message) override;
    void OnMouseLeave() override;
    int OnInitDialog() override;
    void OnShow() override {}

    bool AddEntry(const std::string& name);
    bool Flash(const std::string& name);
    bool RemoveEntry(const std::string& name);
    void Restore(const std::string& name);
    bool IsListed(const std::string& name) const { return m_Entries.count(name) != 0; }
    void ClearAll();
    std::string NameAt(uint32_t index) const;
    size_t GetCount() const { return m_Entries.size(); }

    // Whether the button or overflow item of slot i flashes.
    bool IsFlashing(int32_t slot) const;
    CHUDButton* GetEntryButton(int32_t i) const { return m_ui.m_pBtnMin[i]; }
    CHUDButton* GetOtherButton() const { return m_ui.m_pBtnOther; }
    CHUDMenu* GetRightClickMenu() const { return m_pMenuRightClickMin; }
    CHUDMenu* GetOverflowMenu() const { return m_pMenuOthers; }
    const std::string& GetSelectedName() const { return m_Selected; }

    struct {
        CHUDResizeButton* m_pRzb = nullptr;
        CHUDButton* m_pBtnOther = nullptr;
        CHUDButton* m_pBtnMin[kButtons] = {};
    } m_ui;

private:
    void OnGripMoved(CHUDMessage* message);
    void OnGripPressed(CHUDMessage* message);
    void OnOtherButton(CHUDMessage* message);
    void OnEntryPress(CHUDMessage* message);
    void OnEntryRightUp(CHUDMessage* message);
    void OnContextMenu(CHUDNotifyMessage* message);
    void OnOverflowMenu(CHUDNotifyMessage* message);
    uint32_t OnLoginEvent(uint32_t eventId, IMessageReader* reader);
    void ResetDisplay();
    void SetButtonFlash(int32_t i, bool on);
    void SetItemFlash(int32_t j, bool on);
    bool ItemFlashing(int32_t j) const;
    bool ButtonFlashing(int32_t i) const;
    void UpdateOtherSprite();

    CHUDMenu* m_pMenuRightClickMin = nullptr;
    CHUDMenu* m_pMenuOthers = nullptr;
    std::map<std::string, uint32_t> m_Entries;
    std::string m_Selected;
    const HUDSplitStyle* m_pLayoutSplit = nullptr;
    HUD_POSITION m_DragOrigin;
};

// The eight-column form of a name (GBK columns): centred when shorter,
// shortened with ".." or "..." when longer, never splitting a character.
std::u16string ShortenChatName(const std::u16string& name);
