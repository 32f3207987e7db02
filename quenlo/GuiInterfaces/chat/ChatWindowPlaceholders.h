// PLACEHOLDERS, under their real names, for the chat windows the chat
// manager drives that are built beside it: the chat input, the channel
// filter dialog, the face panel, the private chat windows, the minimised
// private chats, the loudspeaker input and the chat item tips. Each keeps
// what the manager reads back and records what it was asked, nothing more;
// the windows themselves replace this file.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "HUDDialog.h"

class CSlotObject;

// PLACEHOLDER: the chat input.
class DlgChatInput : public CHUDDialog {
public:
    DlgChatInput() : CHUDDialog(nullptr, -1, HUD_RECT()) {}
    void SetCollapsed(int collapsed) { m_bCollapsed = collapsed != 0; }
    bool IsCollapsed() const { return m_bCollapsed; }
    bool IsExpanded() const { return !m_bCollapsed; }
    void SetPrivateTarget(const std::u16string& name)
    {
        m_bCollapsed = false;
        m_PrivateTarget = name;
    }
    void AddRecentTarget(const std::u16string& name)
    {
        if (!name.empty())
            m_RecentTargets.push_back(name);
    }
    void SelectChannelByFlag(uint32_t flag)
    {
        m_bCollapsed = false;
        m_nChannel = flag;
    }
    int InsertChatFace(int32_t faceId)
    {
        m_bCollapsed = false;
        m_Faces.push_back(faceId);
        return 1;
    }
    int InsertItemLink(int32_t kind, const uint8_t* record)
    {
        (void)record;
        m_bCollapsed = false;
        m_ItemLinks.push_back(kind);
        return 1;
    }
    int InsertSlotLink(CSlotObject* object)
    {
        (void)object;
        ++m_nSlotLinks;
        return 1;
    }
    void Reset()
    {
        m_PrivateTarget.clear();
        m_RecentTargets.clear();
        m_bCollapsed = true;
        ++m_nResets;
    }

    bool m_bCollapsed = true;
    std::u16string m_PrivateTarget;
    std::vector<std::u16string> m_RecentTargets;
    uint32_t m_nChannel = 4096;
    std::vector<int32_t> m_Faces;
    std::vector<int32_t> m_ItemLinks;
    int m_nSlotLinks = 0;
    int m_nResets = 0;
};

// PLACEHOLDER: the channel filter dialog ticks its rows from a mask and
// answers the mask its rows give (bits of other channels stay set).
class DlgChatChannel : public CHUDDialog {
public:
    DlgChatChannel() : CHUDDialog(nullptr, -1, HUD_RECT()) {}
    uint32_t SetTopMask(uint32_t mask) { return m_nTopMask = mask; }
    uint32_t SetBottomMask(uint32_t mask) { return m_nBottomMask = mask; }
    uint32_t m_nTopMask = 0xFFFFFFFFu;
    uint32_t m_nBottomMask = 0xFFFFFFFFu;
};

// PLACEHOLDER: the face panel.
class DlgChatFace : public CHUDDialog {
public:
    DlgChatFace() : CHUDDialog(nullptr, -1, HUD_RECT()) {}
    void SetOwner(const std::string& owner) { m_strOwner = owner; }
    std::string m_strOwner;
};

// PLACEHOLDER: a private chat window, one per partner.
class DlgChatP2P : public CHUDDialog {
public:
    explicit DlgChatP2P(const std::string& name) : CHUDDialog(nullptr, -1, HUD_RECT()), m_strName(name) {}
    const std::string& GetName() const { return m_strName; }
    bool IsMinimized() const { return m_bMinimized; }
    void SetMinimized(bool minimized) { m_bMinimized = minimized; }
    void Show(bool show) override
    {
        if (show)
            m_bMinimized = false;
        CHUDDialog::Show(show);
    }
    void AddMessage(const std::string& markup, bool split)
    {
        (void)split;
        m_History.push_back(markup);
        if (m_History.size() > 5)
            m_History.erase(m_History.begin());
        m_Lines.push_back(markup);
    }
    void AddNotice(const char* text) { m_Notices.push_back(text ? text : ""); }
    void ReloadHistory() { ++m_nReloads; }
    void ClearAll()
    {
        m_History.clear();
        m_Lines.clear();
    }
    int InsertFace(int32_t faceId)
    {
        m_Faces.push_back(faceId);
        return 1;
    }
    int InsertItemLinkById(int32_t kind, const uint8_t* record)
    {
        (void)record;
        m_ItemLinks.push_back(kind);
        return 1;
    }
    int InsertSlotLink(CSlotObject* object)
    {
        (void)object;
        return 1;
    }
    // Activated as if clicked.
    void Activate() { ++m_nActivations; }

    std::string m_strName;
    bool m_bMinimized = false;
    std::vector<std::string> m_History;
    std::vector<std::string> m_Lines;
    std::vector<std::string> m_Notices;
    std::vector<int32_t> m_Faces;
    std::vector<int32_t> m_ItemLinks;
    int m_nReloads = 0;
    int m_nActivations = 0;
};

// PLACEHOLDER: the private chat that has the focus, or null.
inline DlgChatP2P*& ActiveChatP2PSlot()
{
    static DlgChatP2P* active = nullptr;
    return active;
}
inline DlgChatP2P* GetActiveChatP2P()
{
    return ActiveChatP2PSlot();
}

// PLACEHOLDER: the minimised private chats.
class DlgChatP2PMin : public CHUDDialog {
public:
    DlgChatP2PMin() : CHUDDialog(nullptr, -1, HUD_RECT()) {}
    void AddEntry(const std::string& name)
    {
        if (!IsListed(name))
            m_Entries.push_back(name);
    }
    void RemoveEntry(const std::string& name) { std::erase(m_Entries, name); }
    bool IsListed(const std::string& name) const
    {
        return std::find(m_Entries.begin(), m_Entries.end(), name) != m_Entries.end();
    }
    void Flash(const std::string& name) { m_Flashed.push_back(name); }
    void Restore(const std::string& name)
    {
        RemoveEntry(name);
        m_Restored.push_back(name);
    }
    std::vector<std::string> m_Entries;
    std::vector<std::string> m_Flashed;
    std::vector<std::string> m_Restored;
};

// PLACEHOLDER: the loudspeaker input.
class DlgBugleInput;
inline DlgBugleInput* g_pDlgBugleInput = nullptr;
class DlgBugleInput : public CHUDDialog {
public:
    DlgBugleInput() : CHUDDialog(nullptr, -1, HUD_RECT()) { g_pDlgBugleInput = this; }
    ~DlgBugleInput() override
    {
        if (g_pDlgBugleInput == this)
            g_pDlgBugleInput = nullptr;
    }
    int InsertSlotLink(CSlotObject* object)
    {
        (void)object;
        return 1;
    }
};

// PLACEHOLDER: the chat item tips window shows an item link's item.
inline int& ChatItemTipsShownSlot()
{
    static int shown = 0;
    return shown;
}
inline void ShowChatItemTips(int32_t kind, const uint8_t* record)
{
    (void)kind;
    (void)record;
    ++ChatItemTipsShownSlot();
}
