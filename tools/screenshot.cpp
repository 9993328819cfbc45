// trel-screenshot: what an X server's screen shows, taken from outside any
// program drawing on it.
//
//   trel-screenshot FILE.png       saves the whole screen of $DISPLAY
//   trel-screenshot X,Y [X,Y ...]  prints "X Y R G B" for each point
//
// Exit code 0 on success, 1 on a usage error, 2 when the display cannot be
// read.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Reads the whole root window of the display named by the environment once, then either saves it
// as an RGB PNG or prints the colour at each given point. main sorts the arguments into points or
// a single file name and builds one ScreenGrab. Every pixel is read through Rgb, which turns the
// raw pixel value into 8-bit red, green and blue using the shift and width found from the image's
// channel masks. Width, Height and Rgb assume Ok has returned true.
struct Point {
    int x = 0;
    int y = 0;
};

// Accepts only "X,Y". The trailing %c catches anything after the second number, so "3,4px" makes
// four conversions and fails. "12.png" stops at two conversions and fails as well.
bool ParsePoint(const char* text, Point& point) {
    char comma = 0;
    char rest = 0;
    return std::sscanf(text, "%d%c%d%c", &point.x, &comma, &point.y, &rest) == 3 && comma == ',';
}

// Bits of a channel mask: where it starts and how wide it is.
struct Channel {
    unsigned long mask = 0;
    int shift = 0;
    int bits = 0;
};

// The shift is the count of zero bits below the mask, and the width is the run of ones after them;
// 0xFF00 gives shift 8 and width 8. Only that first run is counted, and a zero mask gives 0 and 0.
Channel ChannelOf(unsigned long mask) {
    Channel channel{mask, 0, 0};
    while (mask && !(mask & 1u)) {
        mask >>= 1;
        ++channel.shift;
    }
    while (mask & 1u) {
        mask >>= 1;
        ++channel.bits;
    }
    return channel;
}

// Scales the channel to 0..255 by its own maximum: in a 5-bit channel 31 becomes 255 and 16
// becomes 16*255/31 = 131. A zero-width channel returns 0 before the division by a zero maximum.
uint8_t Component(unsigned long pixel, const Channel& channel) {
    if (channel.bits == 0)
        return 0;
    const unsigned long value = (pixel & channel.mask) >> channel.shift;
    const unsigned long maximum = (1ul << channel.bits) - 1;
    return static_cast<uint8_t>(value * 255 / maximum);
}

class ScreenGrab {
  public:
    // The screen is captured once, here. If the display won't open or the image can't be taken,
    // image_ stays null and Ok reports false; the destructor frees only what was obtained.
    ScreenGrab() {
        display_ = XOpenDisplay(nullptr);
        if (!display_)
            return;
        const Window root = DefaultRootWindow(display_);
        XWindowAttributes attributes{};
        XGetWindowAttributes(display_, root, &attributes);
        image_ = XGetImage(display_, root, 0, 0, static_cast<unsigned>(attributes.width),
                           static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap);
        if (!image_)
            return;
        red_ = ChannelOf(image_->red_mask);
        green_ = ChannelOf(image_->green_mask);
        blue_ = ChannelOf(image_->blue_mask);
    }
    ~ScreenGrab() {
        if (image_)
            XDestroyImage(image_);
        if (display_)
            XCloseDisplay(display_);
    }
    // Copies are forbidden so the image and the display connection are each freed exactly once.
    ScreenGrab(const ScreenGrab&) = delete;
    ScreenGrab& operator=(const ScreenGrab&) = delete;

    bool Ok() const { return image_ != nullptr; }
    int Width() const { return image_->width; }
    int Height() const { return image_->height; }

    // x and y must lie inside the image; main checks this for points but not for the full-image
    // loop, which stays in range by construction.
    void Rgb(int x, int y, uint8_t* out) const {
        const unsigned long pixel = XGetPixel(image_, x, y);
        out[0] = Component(pixel, red_);
        out[1] = Component(pixel, green_);
        out[2] = Component(pixel, blue_);
    }

  private:
    Display* display_ = nullptr;
    XImage* image_ = nullptr;
    Channel red_, green_, blue_;
};

int Usage() {
    std::fprintf(stderr, "usage: trel-screenshot FILE.png | X,Y [X,Y ...]\n");
    return 1;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2)
        return Usage();
    std::vector<Point> points;
    std::string file;
    // A file name is taken only when it is the sole argument and not a point; anything else that
    // isn't a point is a usage error.
    for (int i = 1; i < argc; ++i) {
        Point point;
        if (ParsePoint(argv[i], point))
            points.push_back(point);
        else if (file.empty() && points.empty() && argc == 2)
            file = argv[i];
        else
            return Usage();
    }

    const ScreenGrab screen;
    if (!screen.Ok()) {
        std::fprintf(stderr, "trel-screenshot: cannot read the screen of display \"%s\"\n",
                     XDisplayName(nullptr));
        return 2;
    }

    if (!file.empty()) {
        const int width = screen.Width();
        const int height = screen.Height();
        // Converting to size_t before multiplying keeps the width*height*3 byte count from
        // overflowing int on a large screen.
        std::vector<uint8_t> rgb(static_cast<size_t>(width) * static_cast<size_t>(height) * 3);
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x)
                screen.Rgb(x, y, &rgb[(static_cast<size_t>(y) * width + x) * 3]);
        }
        if (!stbi_write_png(file.c_str(), width, height, 3, rgb.data(), width * 3)) {
            std::fprintf(stderr, "trel-screenshot: cannot write %s\n", file.c_str());
            return 2;
        }
        return 0;
    }

    for (const Point& point : points) {
        // Points are checked as they are printed, so the points before an off-screen one are still
        // printed before the exit with 1.
        if (point.x < 0 || point.y < 0 || point.x >= screen.Width() || point.y >= screen.Height()) {
            std::fprintf(stderr, "trel-screenshot: %d,%d is off the %dx%d screen\n", point.x,
                         point.y, screen.Width(), screen.Height());
            return 1;
        }
        uint8_t rgb[3] = {0, 0, 0};
        screen.Rgb(point.x, point.y, rgb);
        std::printf("%d %d %u %u %u\n", point.x, point.y, rgb[0], rgb[1], rgb[2]);
    }
    return 0;
}
