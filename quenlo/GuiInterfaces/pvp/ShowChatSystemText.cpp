#include "ShowChatSystemText.h"

#include "ChatMgr.h"
#include "KyvCodePage.h"

namespace {
// The default text colour style.
constexpr int32_t kChatSystemTextColour = 10000;
} // namespace

void ShowChatSystemText(const std::u16string& text)
{
    CChatMgr* chat = CChatMgr::GetInstance();
    if (!chat)
        return;
    std::string line;
    KyvWideToUtf8(text.data(), text.size(), line);
    // AddSystemText escapes the line into one String element.
    chat->AddSystemText(line.c_str(), kChatSystemTextColour);
}
