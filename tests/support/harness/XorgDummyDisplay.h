#pragma once

#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include <QSize>

#include "tests/support/harness/TestDisplay.h"

// Sizes in failure messages as WxH.
void PrintTo(const QSize& size, std::ostream* out);

namespace harness {

// An Xorg server on the dummy video driver, one that really switches modes through RandR
// (Xvfb offers only its start-up size); started through scripts/xorg-dummy.
class XorgDummyDisplay : public TestDisplay {
public:
    // sizes: what the server offers ("800x600", "1024x768@75"), the first at start; empty:
    // the eight standard sizes, starting at 1024x768.
    explicit XorgDummyDisplay(const std::vector<std::string>& sizes = {});
    ~XorgDummyDisplay() override;

    const std::string& Name() const { return name_; }

    // The screen's size as a new client sees it.
    QSize Size() const;
    // The sizes that xrandr lists for the primary output.
    std::vector<std::pair<int, int>> OfferedSizes() const;
    // The root-relative geometry of a window as the server has it.
    bool WindowGeometry(unsigned long window, int& x, int& y, int& width, int& height) const;
    // Has the server drop the connection that owns the window.
    void KillClient(unsigned long window) const;

private:
    std::string dir_;
    std::string name_;
};

} // namespace harness
