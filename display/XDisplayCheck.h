#pragma once

#include <optional>
#include <string>
#include <vector>

// Qt's X11 platform aborts the program, with a message about reinstalling it, when it cannot
// reach the X server. The program checks first, before the application object exists, and
// ends with one line of its own instead.

// The X display the program would connect to, judged from the Qt platform it will use (the
// -platform argument, else QT_QPA_PLATFORM) and the -display argument or $DISPLAY; nothing
// when the platform is not X11 (offscreen, wayland, ...), so no check is made there. The
// result may be an empty string: DISPLAY is not set.
std::optional<std::string> XDisplayToCheck(const std::vector<std::string>& args,
                                           const char* platformEnv, const char* displayEnv,
                                           const char* waylandEnv);

// The line to print when the X display cannot be reached, or nothing when it can (or need not
// be reached). Reads the arguments and the environment of this process.
std::optional<std::string> XDisplayProblem(int argc, char** argv);
