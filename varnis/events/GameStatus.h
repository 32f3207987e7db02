// The game status values: where the player stands on the road from the login
// screen into the world (the game status manager holds one of them), with
// what each means, for the modules, the host and the tests.
#pragma once

#include <cstdint>

enum EGameStatus : uint32_t {
    GAME_STATUS_START = 1,
    GAME_STATUS_LOGIN_SCREEN = 3,
    GAME_STATUS_CONNECTING_LOGIN = 5,
    GAME_STATUS_CONNECTING_GAME = 6,
    GAME_STATUS_SERVER_LINES = 7,
    GAME_STATUS_CHAR_SELECT = 8,
    GAME_STATUS_CHAR_CREATE = 9,
    GAME_STATUS_ENTERING_WORLD = 10,
    GAME_STATUS_LOADING_WORLD = 11,
    GAME_STATUS_IN_WORLD = 12,
};

// What a status means, in a few words; null for a value that is not used.
inline const char* GameStatusMeaning(uint32_t status)
{
    switch (status) {
    case GAME_STATUS_START: return "start";
    case GAME_STATUS_LOGIN_SCREEN: return "at the login screen";
    case GAME_STATUS_CONNECTING_LOGIN: return "connecting to the login server";
    case GAME_STATUS_CONNECTING_GAME: return "connecting to the game server";
    case GAME_STATUS_SERVER_LINES: return "server lines received";
    case GAME_STATUS_CHAR_SELECT: return "character selection";
    case GAME_STATUS_CHAR_CREATE: return "character creation";
    case GAME_STATUS_ENTERING_WORLD: return "entering the world";
    case GAME_STATUS_LOADING_WORLD: return "loading the world";
    case GAME_STATUS_IN_WORLD: return "in the world";
    default: return nullptr;
    }
}
