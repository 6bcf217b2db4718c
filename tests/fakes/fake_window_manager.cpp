// What a window manager does for the end-to-end tests, which run under Xvfb
// without one:
//
//   fake_window_manager close <pid>   asks the process's shown top-level
//                                     windows to close, as a click on their
//                                     close button does (WM_DELETE_WINDOW)
//   fake_window_manager unfocus       gives the keyboard focus to no window
//   fake_window_manager focused-pid   prints the process id of the window that
//                                     has the focus, or 0 when none has
//
// Exits with 1 when it finds no window to close, 2 when it cannot open the display.

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// The _NET_WM_PID of a window, or 0.
unsigned long pid_of(Display* display, Window window) {
  Atom pid_atom = XInternAtom(display, "_NET_WM_PID", False);
  Atom type = None;
  int format = 0;
  unsigned long count = 0;
  unsigned long after = 0;
  unsigned char* data = nullptr;
  unsigned long pid = 0;
  if (XGetWindowProperty(display, window, pid_atom, 0, 1, False, XA_CARDINAL, &type, &format, &count, &after, &data) ==
          Success &&
      type == XA_CARDINAL && format == 32 && count == 1) {
    pid = *reinterpret_cast<unsigned long*>(data);
  }
  if (data != nullptr) XFree(data);
  return pid;
}

std::vector<Window> shown_windows_of(Display* display, unsigned long pid) {
  Window root_return = 0;
  Window parent = 0;
  Window* children = nullptr;
  unsigned int count = 0;
  std::vector<Window> found;
  if (XQueryTree(display, DefaultRootWindow(display), &root_return, &parent, &children, &count) == 0) return found;
  for (unsigned int i = 0; i < count; ++i) {
    XWindowAttributes attributes;
    if (XGetWindowAttributes(display, children[i], &attributes) == 0) continue;
    if (attributes.map_state == IsViewable && pid_of(display, children[i]) == pid) found.push_back(children[i]);
  }
  if (children != nullptr) XFree(children);
  return found;
}

int close_windows(Display* display, unsigned long pid) {
  std::vector<Window> windows = shown_windows_of(display, pid);
  Atom protocols = XInternAtom(display, "WM_PROTOCOLS", False);
  Atom delete_window = XInternAtom(display, "WM_DELETE_WINDOW", False);
  for (Window window : windows) {
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = protocols;
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(delete_window);
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(display, window, False, NoEventMask, &event);
  }
  XSync(display, False);
  return windows.empty() ? 1 : 0;
}

// The top-level window that holds the focus (the focus may be on one of its children).
unsigned long focused_pid(Display* display) {
  Window focus = None;
  int revert = 0;
  XGetInputFocus(display, &focus, &revert);
  while (focus != None && focus != PointerRoot && focus != DefaultRootWindow(display)) {
    if (unsigned long pid = pid_of(display, focus)) return pid;
    Window root_return = 0;
    Window parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    if (XQueryTree(display, focus, &root_return, &parent, &children, &count) == 0) break;
    if (children != nullptr) XFree(children);
    focus = parent;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::string command = argc > 1 ? argv[1] : "";
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) {
    std::fprintf(stderr, "fake_window_manager: cannot open the display\n");
    return 2;
  }
  int status = 0;
  if (command == "close" && argc == 3) {
    status = close_windows(display, std::strtoul(argv[2], nullptr, 10));
  } else if (command == "unfocus" && argc == 2) {
    XSetInputFocus(display, None, RevertToNone, CurrentTime);
    XSync(display, False);
  } else if (command == "focused-pid" && argc == 2) {
    std::printf("%lu\n", focused_pid(display));
  } else {
    std::fprintf(stderr, "usage: fake_window_manager close <pid> | unfocus | focused-pid\n");
    status = 2;
  }
  XCloseDisplay(display);
  return status;
}
