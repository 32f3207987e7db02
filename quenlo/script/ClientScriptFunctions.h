// The client's global script functions: thin adapters through which the
// login and character screens' scripts reach the client's windows, managers
// and the engine. An adapter whose window does not exist does nothing and
// answers 0 where it answers at all. The binding module registers them
// under the script names (the part after "Script"); "HideAllLoginDialogs",
// "AdjustCameraDist" and "ShowPlayer" are the login screens' own functions
// (LoginScreenFunctions.h) and "GetHUDString" the string table's.
#pragma once

#include <cstdint>

class CHUDWindow;

// One engine console line holding the text as it stands.
void ScriptDebugOut(const char* text);
// Asks whether to leave the game; Yes shuts the engine down.
void ScriptShutDown();
void ScriptResetPlayerRotation();
void ScriptResetPlayerStyle();
void ScriptReflashPlayer();
void ScriptResetProvinceAndCity();
// Sends the character selection's performance request {6, 136, perform}.
void ScriptPlayCharSelectPerform(int32_t perform);
int32_t ScriptLoginToServer();
// While the login window exists: the disconnect request and game status 3;
// 1 then, else 0.
int32_t ScriptLogoutFromServer();
int32_t ScriptInitServerThread();
int32_t ScriptSendSelServerThread();
int32_t ScriptSendSelCharPick();
int32_t ScriptCreateChar();
// Sends the return request {6, 137}; the character selection then refreshes,
// selects its character again and shows itself.
void ScriptReturnToCharSelDialog();
// The background style with the id on the window, when both exist.
void ScriptSetBGStyle(CHUDWindow* window, int32_t styleId);
// Opens the web address behind the string-table key; only http and https
// addresses are opened.
void ScriptOpenUrl(const char* key);
int32_t ScriptRequestGoldExchange();
int32_t ScriptRequestGoldTicketExchange();
// On the world map (998): shows the map with the id when it exists; on any
// other map: the visible mission map window shows it.
void ScriptSetBigMap(int32_t mapId);
