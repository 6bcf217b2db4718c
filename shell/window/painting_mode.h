// How the web view paints its pages. WebKit paints with Skia on the GPU by
// default. Where the only GL the system has is a software rasteriser (Mesa's
// llvmpipe: a machine or virtual machine without a GPU, a virtual display),
// that GPU path is an emulation several times slower than Skia's own
// painting on the CPU: frames of a moving canvas take 4 to 5 times longer and
// the first frames after start-up wait about a second for shaders to
// compile. There, the web view paints on the CPU.
#pragma once

#include <string>
#include <vector>

typedef struct _WebKitSettings WebKitSettings;

namespace shell {

// The extension list of each EGL device on the system (empty when EGL cannot
// list its devices).
std::vector<std::string> egl_device_extensions();

// Whether these devices are software rasterisers only. An empty list tells
// nothing, so it is not taken for "software only".
bool only_software_rasterisers(const std::vector<std::string>& device_extensions);

// Whether this system's GL devices are software rasterisers only. They are
// listed on the first call; the answer is kept for the program's life.
bool renders_in_software();

// Asks WebKit to paint on the CPU when the system renders in software, unless
// the environment already says how it should paint. It sets the environment
// that WebKit's processes inherit, so it runs before any other thread starts
// and before the first web view exists.
void choose_painting_mode(bool software_only);

// When the system renders in software, has the compositor draw only the
// parts of the window that changed (WebKit's damage information, off by
// default): otherwise each frame composes the whole window, which on
// llvmpipe took about 28 ms of its time for a frame of the gallery's
// scrolling in a 1280 x 800 window, and half that with it. With a GPU
// WebKit's default stays.
void choose_compositing(WebKitSettings* settings, bool software_only);

}  // namespace shell
