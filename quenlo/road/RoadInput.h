// The scripted player's hands: mouse and keyboard input as a person gives it,
// through the game window's procedure (the client's hook, then the engine's:
// mouse messages reach the toolkit and the world, key messages the client
// shell's key handling and the engine's input commands), or straight to the
// toolkit while there is no game window.
#pragma once

#include <cstdint>
#include <string>

class CHUDWindow;

namespace RoadInput {

// The middle of a control on the screen.
void CenterOf(CHUDWindow* control, int32_t& x, int32_t& y);

// The window a click at the control's middle reaches on the active screen:
// the control itself (or a part of it), or the window that covers it there.
CHUDWindow* WindowAt(CHUDWindow* control);
// True when a click at the control's middle reaches the control; otherwise
// 'covered' names what is in the way.
bool Reaches(CHUDWindow* control, std::string* covered = nullptr);

void MoveTo(int32_t x, int32_t y);
// A left click (press and release) at the point, the pointer moved there first.
void ClickAt(int32_t x, int32_t y);
void Click(CHUDWindow* control);
void RightClickAt(int32_t x, int32_t y);
void RightClick(CHUDWindow* control);
void DoubleClick(CHUDWindow* control);
// Press at the first control, move to the second, release there.
void Drag(CHUDWindow* from, CHUDWindow* to);
// A key pressed and released; a key with a character (letters, digits, the
// blank, return, escape, backspace) brings its character between the two,
// as the window's message loop translates it. With 'control' the Ctrl key is
// held down around it.
void PressKey(uint32_t virtualKey, bool control = false);
// The text's bytes as characters, one after the other.
void TypeText(const std::string& text);

} // namespace RoadInput
