/*
 * Starts the built renderer as a child process inside a fresh temporary directory and judges it by
 * its exit status, its output, the files it leaves and its peak memory. RenderIn gives the child
 * pipes and RenderOnTerminal a pseudo-terminal. Both build the argument array with Argv, read
 * until the child's side is closed, and only then reap the child through Finish, which starts the
 * Outcome they complete. For large pictures the rows of the PNG on disk are hashed one by one and
 * compared with hashes computed in this process through MandelColumn, so the test never holds a
 * whole picture either.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <png.h>

#include "tests/support/Sanitized.h"

#include "core/Palette.h"
#include "core/Render.h"
#include "core/ViewWindow.h"

// kestrane-render as a user runs it: its errors, its progress bar, Ctrl+C, and a picture too
// large to hold whole, drawn in bands, with its peak memory read from the finished process.

namespace {

using namespace kestrane;

// A status still at -1 means the pipes could not be made and nothing ran, so it matches none of
// the statuses the tests expect.
struct Outcome {
    int status = -1;     // exit status, or 128 + signal
    std::string out;
    std::string err;     // stdout and stderr, or everything the terminal showed
    long peakKb = 0;     // ru_maxrss of the process
};

// Reads to end of file, which a pipe reports only once every write end is closed, so the caller
// has to close its own copies first.
std::string Drain(int fd)
{
    std::string text;
    char buf[4096];
    // An interrupted read keeps the loop going with n below zero, hence the second check before
    // appending; any other error ends the text as end of file does.
    for (ssize_t n; (n = read(fd, buf, sizeof buf)) > 0 || (n < 0 && errno == EINTR);)
        if (n > 0)
            text.append(buf, static_cast<std::size_t>(n));
    return text;
}

// wait4 reports the resource usage of this one child, so the peak is not mixed with that of
// children from earlier tests.
Outcome Finish(pid_t pid)
{
    Outcome r;
    int status = 0;
    rusage usage{};
    while (wait4(pid, &status, 0, &usage) < 0 && errno == EINTR) {
    }
    // A child killed by signal 11, for example, gives 139, the number a shell would show.
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    r.peakKb = usage.ru_maxrss;
    return r;
}

// The pointers returned lead into the strings of `args`, so the caller must keep that vector alive
// and unchanged until execv. The program's path goes in front and serves both as argv[0] and as
// the file to run; execv comes after chdir, so a relative path would be looked up in the test's
// directory.
std::vector<char*> Argv(std::vector<std::string>& args)
{
    args.insert(args.begin(), KESTRANE_RENDER);
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    // execv finds the end of the arguments by this null pointer.
    argv.push_back(nullptr);
    return argv;
}

// Runs the renderer in `dir` with stdout and stderr on pipes.
Outcome RenderIn(const std::string& dir, std::vector<std::string> args)
{
    std::vector<char*> argv = Argv(args);
    int out[2], err[2];
    if (pipe(out) != 0 || pipe(err) != 0)
        return {};
    const pid_t pid = fork();
    if (pid == 0) {
        // The renderer inherits descriptors 1 and 2 across execv, so they must point at the pipes
        // before it starts.
        dup2(out[1], 1);
        dup2(err[1], 2);
        if (chdir(dir.c_str()) != 0)
            _exit(127);
        execv(argv[0], argv.data());
        // Reached only if execv failed. _exit skips the exit handlers and stdio buffers copied
        // from the test process, which would otherwise run or be flushed a second time.
        _exit(127);
    }
    // While the parent holds a write end, the pipe never reaches end of file and Drain would wait
    // forever.
    close(out[1]);
    close(err[1]);
    // Small outputs: the pipes do not fill while the child runs.
    std::string o = Drain(out[0]);
    std::string e = Drain(err[0]);
    close(out[0]);
    close(err[0]);
    // Reaped after both pipes are drained: a child blocked on a full pipe could not exit while the
    // parent waited for it.
    Outcome r = Finish(pid);
    r.out = std::move(o);
    r.err = std::move(e);
    return r;
}

// Every name in `dir`, hidden ones included.
std::vector<std::string> Entries(const std::string& dir)
{
    std::vector<std::string> names;
    if (DIR* d = opendir(dir.c_str())) {
        while (const dirent* e = readdir(d))
            if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0)
                names.push_back(e->d_name);
        closedir(d);
    }
    return names;
}

class TempDir {
public:
    TempDir()
    {
        // mkdtemp writes the final name over the X's, so this has to be a writable array and not a
        // pointer to a literal.
        char name[] = "/tmp/kestrane-render-XXXXXX";
        path_ = mkdtemp(name) ? name : "";
    }
    // The `!` uses the result of system, since a cast to void alone does not quiet GCC's
    // unused-result warning.
    ~TempDir() { (void)!std::system(("rm -rf '" + path_ + "'").c_str()); }
    const std::string& Path() const { return path_; }

private:
    std::string path_;
};

// ---- Bad arguments ---------------------------------------------------------------------

struct BadCase {
    // Without the program's name, which Argv puts in front.
    std::vector<std::string> args;
    const char* says;  // what the one line must name
};

// Several rows sit just past a limit that RenderOptionsTest accepts: size 65537 follows 65536, and
// order 5 follows 4. The 65536x10 row fails only for the JPEG ending, because a side of 65536 is
// allowed for a PNG.
const BadCase kBad[] = {
    {{}, "no output file given"},
    {{"poster.bmp"}, "does not end in .png, .jpg or .jpeg"},
    {{"poster"}, "does not end in .png, .jpg or .jpeg"},
    {{"a.png", "b.png"}, "more than one output file"},
    {{"--size", "0", "poster.png"}, "size '0'"},
    {{"--size", "65537", "poster.png"}, "size '65537'"},
    {{"--size", "100x0", "poster.png"}, "size '100x0'"},
    {{"--size", "-5", "poster.png"}, "size '-5'"},
    {{"--size", "ten", "poster.png"}, "size 'ten'"},
    {{"--size=65536x10", "poster.jpg"}, "a JPEG picture has sides of at most 65500"},
    {{"--picture", "julia", "--size", "300x200", "poster.png"}, "a Julia picture is square"},
    {{"--picture", "burning-ship", "poster.png"}, "picture 'burning-ship'"},
    {{"--colours", "100", "poster.png"}, "colours '100'"},
    {{"--order", "0", "poster.png"}, "order '0'"},
    {{"--order", "5", "poster.png"}, "order '5'"},
    {{"--place", "somewhere nice", "poster.png"}, "not a place: it does not start with \"kestrane:\""},
    {{"--place", "kestrane:1 m=-2.25,0.75,-1.5001,1.5 j=-1.6,1.6,-1.5,1.5 c=0,0 z=0,0,1 n=33 o=1",
      "poster.png"},
     "not a place: not one of the colour counts"},
    {{"--place", "kestrane:1 m=1,0,0,1 j=-1.6,1.6,-1.5,1.5 c=0,0 z=0,0,1 n=32 o=1", "poster.png"},
     "minimum lies above its maximum in 'm'"},
    {{"--place"}, "option '--place' needs a value"},
    {{"--size", "10", "--size", "20", "poster.png"}, "option '--size' is given twice"},
    {{"--width", "10", "poster.png"}, "unknown option '--width'"},
    {{"no/such/folder/poster.png"}, "Cannot create file no/such/folder/poster.png"},
    {{"folder.png"}, "Cannot create file folder.png"},  // a folder of that name is there
};

class BadArguments : public testing::TestWithParam<BadCase> {};

TEST_P(BadArguments, GiveOneLineAndStatus2AndNoFile)
{
    TempDir dir;
    // Made for every row, though only the last one names it as output; this is why the final
    // listing expects exactly this entry and no other.
    ASSERT_EQ(mkdir((dir.Path() + "/folder.png").c_str(), 0755), 0);
    const Outcome r = RenderIn(dir.Path(), GetParam().args);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, "");
    // Searching backwards from position 0 can match only at the very start, so this is a
    // starts-with check.
    EXPECT_EQ(r.err.rfind("kestrane-render: ", 0), 0u) << r.err;
    EXPECT_NE(r.err.find(GetParam().says), std::string::npos) << r.err;
    // Needed before the newline check: with empty text, find gives npos and size() - 1 wraps round
    // to the same value, so that check would pass.
    ASSERT_FALSE(r.err.empty());
    EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << "one line: " << r.err;
    EXPECT_EQ(Entries(dir.Path()), std::vector<std::string>{"folder.png"});
}

INSTANTIATE_TEST_SUITE_P(Table, BadArguments, testing::ValuesIn(kBad));

TEST(RenderCommand, HelpNamesEveryOption)
{
    TempDir dir;
    const Outcome r = RenderIn(dir.Path(), {"--help"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    for (const char* option : {"Usage: kestrane-render", "--place", "--picture", "--size", "--colours",
                               "--order", "--quiet", "--help"})
        EXPECT_NE(r.out.find(option), std::string::npos) << option;
    EXPECT_TRUE(Entries(dir.Path()).empty());
}

// ---- On a terminal ---------------------------------------------------------------------

// Runs the renderer with a terminal as stdin, stdout and stderr; `whileRunning` is called once
// with the child's pid after the terminal first shows `waitFor` (if not empty).
Outcome RenderOnTerminal(const std::string& dir, std::vector<std::string> args, const std::string& waitFor = "",
                     void (*whileRunning)(pid_t) = nullptr)
{
    std::vector<char*> argv = Argv(args);
    int master = -1;
    // forkpty makes the slave side the child's controlling terminal and its descriptors 0, 1 and
    // 2, so the renderer sees a real terminal.
    const pid_t pid = forkpty(&master, nullptr, nullptr, nullptr);
    if (pid == 0) {
        if (chdir(dir.c_str()) != 0)
            _exit(127);
        execv(argv[0], argv.data());
        _exit(127);
    }
    std::string shown;
    // With an empty `waitFor` this starts out true, so `whileRunning` is not called at all.
    bool called = waitFor.empty();
    char buf[4096];
    for (;;) {
        const ssize_t n = read(master, buf, sizeof buf);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;  // EIO once the child has closed the terminal
        // The search runs over all the text so far, because the awaited words may be split between
        // two reads.
        shown.append(buf, static_cast<std::size_t>(n));
        if (!called && shown.find(waitFor) != std::string::npos) {
            called = true;
            if (whileRunning)
                whileRunning(pid);
        }
    }
    close(master);
    Outcome r = Finish(pid);
    r.err = std::move(shown);
    return r;
}

TEST(RenderCommand, ShowsProgressOnATerminalUnlessQuiet)
{
    TempDir dir;
    const Outcome shown = RenderOnTerminal(dir.Path(), {"--size", "400", "a.png"});
    EXPECT_EQ(shown.status, 0);
    EXPECT_NE(shown.err.find("100%"), std::string::npos) << shown.err;
    EXPECT_NE(shown.err.find("elapsed"), std::string::npos) << shown.err;
    EXPECT_NE(shown.err.find("["), std::string::npos) << shown.err;

    const Outcome quiet = RenderOnTerminal(dir.Path(), {"--quiet", "--size", "400", "b.png"});
    EXPECT_EQ(quiet.status, 0);
    EXPECT_EQ(quiet.err, "");
    // Exactly the two pictures: Entries lists hidden names too, so a leftover working file would
    // raise the count.
    EXPECT_EQ(Entries(dir.Path()).size(), 2u);
}

TEST(RenderCommand, CtrlCEndsTheRenderAndLeavesNoFile)
{
    TempDir dir;
    // Long enough that the render is still running when the bar first shows.
    const Outcome r = RenderOnTerminal(dir.Path(), {"--size", "16384", "--colours", "1024", "poster.png"}, "elapsed",
                                   [](pid_t pid) { kill(pid, SIGINT); });
    // 128 + 2 for SIGINT. Finish gives 130 both for a process that exits with that status and for
    // one killed by the signal; the message checked next shows that the renderer handled it.
    EXPECT_EQ(r.status, 130);
    EXPECT_NE(r.err.find("interrupted"), std::string::npos) << r.err;
    EXPECT_TRUE(Entries(dir.Path()).empty());
}

// ---- A picture larger than the bands ----------------------------------------------------

// Reads a PNG row by row; `row` gets each row's RGB triples.
bool ReadPngRows(const std::string& path, int& width, int& height,
                 const std::function<void(int y, const unsigned char* rgb)>& row)
{
    FILE* file = std::fopen(path.c_str(), "rb");
    if (!file)
        return false;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    std::vector<unsigned char> buffer;
    // libpng reports an error by jumping back to this point, where setjmp then returns non-zero.
    // Everything that fails further down, the png_error call included, is cleaned up here.
    if (setjmp(png_jmpbuf(png)) != 0) {
        png_destroy_read_struct(&png, &info, nullptr);
        std::fclose(file);
        return false;
    }
    png_init_io(png, file);
    png_read_info(png, info);
    // Both sizes are set before the first call of `row`, since the callback in RowHashesOfPng
    // reads `width` through a reference.
    width = static_cast<int>(png_get_image_width(png, info));
    height = static_cast<int>(png_get_image_height(png, info));
    if (png_get_color_type(png, info) != PNG_COLOR_TYPE_RGB || png_get_bit_depth(png, info) != 8)
        png_error(png, "not 8-bit RGB");
    buffer.resize(static_cast<std::size_t>(width) * 3);
    for (int y = 0; y < height; ++y) {
        png_read_row(png, buffer.data(), nullptr);
        row(y, buffer.data());
    }
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(file);
    return true;
}

// A hash of each row of a W x H Mandelbrot picture as the window renders it, column after
// column: the whole picture, without holding it.
std::vector<std::uint64_t> RowHashesOfColumns(const ViewWindow& w, int W, int H, int colours, int order)
{
    // The start value and the multiplier must stay equal to those in RowHashesOfPng, or no row
    // would match.
    std::vector<std::uint64_t> hashes(static_cast<std::size_t>(H), 1469598103934665603ull);
    std::vector<int> counts(static_cast<std::size_t>(H) + 1);
    std::vector<ComplexPoint> points(static_cast<std::size_t>(H) + 1);
    for (int x = 0; x < W; ++x) {
        // With x in the outer loop each row's hash takes its pixels from left to right, the order
        // in which a PNG row holds them.
        MandelColumn(w, W, H, x, colours, counts.data(), points.data());
        for (int y = 0; y < H; ++y) {
            const int n = counts[static_cast<std::size_t>(y)];
            // A count of 0 has no palette entry here and is drawn black.
            const Color c = n == 0 ? kBlack : PaletteColor(n, colours, order);
            std::uint64_t& h = hashes[static_cast<std::size_t>(y)];
            for (const int channel : {RedOf(c), GreenOf(c), BlueOf(c)})
                h = (h ^ static_cast<std::uint64_t>(channel)) * 1099511628211ull;
        }
    }
    return hashes;
}

std::vector<std::uint64_t> RowHashesOfPng(const std::string& path, int& width, int& height)
{
    std::vector<std::uint64_t> hashes;
    const bool read = ReadPngRows(path, width, height, [&](int, const unsigned char* rgb) {
        std::uint64_t h = 1469598103934665603ull;
        for (int i = 0; i < width * 3; ++i)
            h = (h ^ rgb[i]) * 1099511628211ull;
        hashes.push_back(h);
    });
    // A failed read is reported but does not stop the caller; its own checks of the size and the
    // number of rows do.
    EXPECT_TRUE(read) << path;
    return hashes;
}

struct LargeCase {
    const char* size;
    int width, height;
    int colours;
    // Counted from 0, while the command line counts from 1: order 2 is passed as "--order 3".
    int order;
};

class InBands : public testing::TestWithParam<LargeCase> {};

// 8192 x 8192 is many bands high; a whole picture of it would take 192 MB as RGB alone, so
// a peak far below that shows the bands are let go as they are written.
TEST_P(InBands, EqualsThePictureRenderedWhole)
{
    const LargeCase& c = GetParam();
    TempDir dir;
    const Outcome r = RenderIn(dir.Path(), {"--quiet", "--size", c.size, "--colours", std::to_string(c.colours),
                                        "--order", std::to_string(c.order + 1), "poster.png"});
    ASSERT_EQ(r.status, 0) << r.err;
    int width = 0, height = 0;
    const auto poster = RowHashesOfPng(dir.Path() + "/poster.png", width, height);
    ASSERT_EQ(width, c.width);
    ASSERT_EQ(height, c.height);
    // No --place is passed, so the picture must show the default window.
    const auto whole = RowHashesOfColumns(kMandelDefaultWindow, c.width, c.height, c.colours, c.order);
    ASSERT_EQ(poster.size(), whole.size());
    for (std::size_t y = 0; y < whole.size(); ++y)
        ASSERT_EQ(poster[y], whole[y]) << "row " << y;
    // The sanitizers' shadow memory and quarantine make a resident size meaningless there.
    if (c.width * static_cast<long>(c.height) > 16'000'000 && !kSanitized) {
        // ru_maxrss is in kilobytes on Linux, so the limit is 96 MB, half of 8192 x 8192 x 3
        // bytes. The other two sizes, 451,500 and 194,000 pixels, are too small to be measured.
        EXPECT_LT(r.peakKb, 96 * 1024) << "peak resident memory, KB";
    }
}

INSTANTIATE_TEST_SUITE_P(Sizes, InBands,
                         testing::Values(LargeCase{"8192", 8192, 8192, 32, 0},
                                         LargeCase{"1500x301", 1500, 301, 128, 2},
                                         LargeCase{"97x2000", 97, 2000, 1024, 1}));

}  // namespace
