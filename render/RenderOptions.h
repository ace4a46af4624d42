#pragma once

#include <string>
#include <vector>

#include "core/PlaceText.h"
#include "files/JpegRowWriter.h"

namespace kestrane {

enum class PosterPicture { Mandelbrot, Julia };
enum class PosterFormat { Png, Jpeg };

// What one run of kestrane-render is asked to draw, read from its command line.
struct RenderOptions {
    PosterPicture picture = PosterPicture::Mandelbrot;
    int width = 1024;
    int height = 1024;
    // Without --place the default views with C = 0, 32 colours and order 1.
    PlaceRecord place;
    std::string output;
    PosterFormat format = PosterFormat::Png;
    bool quiet = false;
    bool help = false;  // --help: nothing else is read or checked
};

inline constexpr int kMaxPosterSide = 65536;

struct OptionsReading {
    RenderOptions options;  // valid only when error is empty
    std::string error;      // one line, without the program's name
};

// Reads the arguments after the program's name:
//   [--place TEXT] [--picture mandelbrot|julia] [--size N | --size WxH] [--colours N]
//   [--order N] [--quiet] [--help] OUTPUT
// Options take their value as the next argument or after '='; "--" ends the options.
// --colours and --order, when given, replace the place's own colours.
OptionsReading ReadRenderOptions(const std::vector<std::string>& args);

// The text of --help.
std::string RenderUsage();

}  // namespace kestrane
