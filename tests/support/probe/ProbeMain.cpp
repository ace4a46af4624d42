// The one program the window tests and the window benchmark start on the displays they
// start. They talk to it in lines: it writes one line, a word and its fields, when it is ready
// and one in answer to each line it reads on standard input. Its first argument says which
// part it plays (see ProbeModes.h); every line it speaks is listed in that part's file.
//
//   kestrane_probe window|frames|switch|restore [Qt's arguments] [the part's arguments]
#include <cstring>
#include <iostream>

#include "tests/support/probe/ProbeModes.h"

int main(int argc, char** argv)
{
    const struct {
        const char* name;
        int (*run)(int&, char**);
    } parts[] = {{"window", probe::RunWindow},
                 {"frames", probe::RunFrames},
                 {"switch", probe::RunSwitch},
                 {"restore", probe::RunRestore}};
    for (const auto& part : parts)
        if (argc >= 2 && std::strcmp(argv[1], part.name) == 0) {
            // The part sees its own arguments after the program's name, as a program of its own.
            for (int i = 1; i + 1 <= argc; ++i)
                argv[i] = argv[i + 1];
            --argc;
            return part.run(argc, argv);
        }
    std::cerr << "usage: kestrane_probe window|frames|switch|restore [arguments]\n";
    return 64;
}
