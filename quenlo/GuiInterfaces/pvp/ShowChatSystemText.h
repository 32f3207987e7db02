// One system line in the chat window, in the default text colour. The text
// is written as one plain string: markup characters in it (a gang name, a
// player name) are shown as typed.
#pragma once

#include <string>

void ShowChatSystemText(const std::u16string& text);
