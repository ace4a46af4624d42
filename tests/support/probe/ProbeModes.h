#pragma once

// What the test probe can be, chosen by its first argument; each takes the arguments after it
// (with Qt's own, such as -display) and returns the exit code.
namespace probe {

// The window as the program starts it, under window managers and compositors.
int RunWindow(int& argc, char** argv);
// The window counting what its renders send to the screen; the window benchmark drives it too.
int RunFrames(int& argc, char** argv);
// The window switching resolutions through its panel with real clicks, on Xorg.
int RunSwitch(int& argc, char** argv);
// A stand-in for the program that switches a size and restores it as the program does.
int RunRestore(int& argc, char** argv);

} // namespace probe
