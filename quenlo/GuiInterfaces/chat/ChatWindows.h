// The chat windows as the client shell and the slots reach them: the chat
// service (IChatService) and the chat hooks of GuiServiceHooks, installed
// when the module loads.
#pragma once

void BindChatWindows();
void UnbindChatWindows();
