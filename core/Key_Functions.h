#pragma once
// Whether Ctrl, Shift or a mouse button is held, as the application's event
// queue last reported it (not the asynchronous hardware state), so a click
// handler sees the state that belonged to the click. Meaningful on the main
// thread only.

bool IsCtrlDown();
bool IsShiftDown();
bool IsLeftButtonDown();
bool IsRightButtonDown();
// The left or the right button.
bool IsMouseButtonDown();
