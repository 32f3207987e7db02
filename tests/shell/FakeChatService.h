// The chat windows as the shell tests see them: what the shell asked of
// them, and the answers a test sets.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "ChatService.h"

namespace shelltest {

// Stands in for the chat windows by registering itself as the chat service for as long as it
// lives. Calls from the shell end up in counters, lists and the input flag, which are public so
// that a test can read them or set the answer beforehand.
class CFakeChatService final : public IChatService {
public:
    CFakeChatService() { SetChatService(this); }
    ~CFakeChatService() override
    {
        // Another service may have been registered since; clearing the pointer only while it is
        // still this one leaves that registration in place.
        if (GetChatService() == this)
            SetChatService(nullptr);
    }

    bool IsInputOpen() override { return m_bInputOpen; }
    void OpenInput() override { m_bInputOpen = true; }
    void SendEscape() override
    {
        m_bInputOpen = false;
        ++m_nEscapes;
    }
    void ReplyToPrivatePartner() override { ++m_nReplies; }
    void SetWhisperTarget(const char* name, bool useLast) override
    {
        (void)useLast;
        m_strWhisperTarget = name ? name : "";
    }
    void SaveViewSettings() override { ++m_nSaves; }
    void Shutdown() override { ++m_nShutdowns; }
    void AddSystemPromptText(const char* text, int32_t colour) override
    {
        m_Lines.push_back(text ? text : "");
        m_Colours.push_back(colour);
    }

    bool m_bInputOpen = false;
    int m_nEscapes = 0;
    int m_nReplies = 0;
    int m_nSaves = 0;
    int m_nShutdowns = 0;
    std::string m_strWhisperTarget;
    std::vector<std::string> m_Lines;
    std::vector<int32_t> m_Colours;
};

} // namespace shelltest
