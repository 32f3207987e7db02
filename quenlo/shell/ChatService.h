// What the client shell asks of the chat windows, which are built above it:
// the chat input for the Enter, Escape and reply keys, the whisper target,
// the view settings at logout, the menus at engine termination, and the
// system prompt's lines. The chat windows install the service when the
// module loads; a missing one is reported at start.
#pragma once

#include <cstdint>

class IChatService {
public:
    virtual ~IChatService() = default;

    // The chat input: whether it is open (it then takes the escape key),
    // opening it, the escape, and a reply to the last whisper's sender.
    virtual bool IsInputOpen() = 0;
    virtual void OpenInput() = 0;
    virtual void SendEscape() = 0;
    virtual void ReplyToPrivatePartner() = 0;
    // The UTF-8 name as the chat input's private target; with useLast an
    // empty name takes the last whisper's sender.
    virtual void SetWhisperTarget(const char* name, bool useLast) = 0;
    // The chat views' layout and filters into the user profile.
    virtual void SaveViewSettings() = 0;
    // Engine termination: the chat menus go.
    virtual void Shutdown() = 0;
    // A code-page line in the system prompt, in an ARGB colour (-1 white).
    virtual void AddSystemPromptText(const char* text, int32_t colour) = 0;
};

// Null while no service is installed (then the calls do nothing).
void SetChatService(IChatService* service);
IChatService* GetChatService();
