/*
 * Talks to an X server over one Xlib connection, looking at and acting on windows that belong to
 * other programs. Connect opens that connection and is the sole way to get an XClient; the
 * destructor closes it. FindWindow turns a title into the window id that the geometry, process,
 * focus, resize and close methods take. A failed request does not end the process: it shows up as
 * an empty, zero or -1 result where there is one to return.
 */
#include "devices/window/tests/x_client.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace urok::testing {
namespace {

// Windows come and go under the tests' feet; a request about a vanished one
// is an expected miss, not a reason to end the test program.
int IgnoreErrors(Display*, XErrorEvent*) { return 0; }

Display* Dpy(void* d) { return static_cast<Display*>(d); }

// Accepts whatever type the property has, so both STRING and UTF8_STRING titles can be read. The
// limit of 1024 counts 32-bit units, so at most 4096 bytes come back.
std::string Property(Display* dpy, Window window, Atom property) {
  Atom type = 0;
  int format = 0;
  unsigned long items = 0, after = 0;
  unsigned char* data = nullptr;
  std::string out;
  if (XGetWindowProperty(dpy, window, property, 0, 1024, False, AnyPropertyType, &type, &format, &items, &after,
                         &data) == Success &&
      data != nullptr) {
    if (format == 8) out.assign(reinterpret_cast<char*>(data), items);
    XFree(data);
  }
  return out;
}

}  // namespace

std::unique_ptr<XClient> XClient::Connect(const std::string& display) {
  // The handler is process-wide, and Xlib's default one exits the program on a protocol error.
  XSetErrorHandler(IgnoreErrors);
  Display* dpy = XOpenDisplay(display.c_str());
  if (dpy == nullptr) return nullptr;
  return std::unique_ptr<XClient>(new XClient(dpy));
}

XClient::~XClient() { XCloseDisplay(Dpy(display_)); }

unsigned long XClient::FindWindow(const std::string& title) {
  Display* dpy = Dpy(display_);
  XSync(dpy, False);
  const Atom net_name = XInternAtom(dpy, "_NET_WM_NAME", False);
  Window root_return = 0, parent = 0;
  Window* children = nullptr;
  unsigned int count = 0;
  if (!XQueryTree(dpy, DefaultRootWindow(dpy), &root_return, &parent, &children, &count)) return 0;
  Window found = 0;
  // Looks at direct children of the root alone, so a window reparented into a frame is not found
  // by its own title.
  for (unsigned int i = 0; i < count && found == 0; ++i) {
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(dpy, children[i], &attributes) || attributes.map_state != IsViewable) continue;
    if (Property(dpy, children[i], net_name) == title || Property(dpy, children[i], XA_WM_NAME) == title) {
      found = children[i];
    }
  }
  if (children) XFree(children);
  return found;
}

ScreenRect XClient::Geometry(unsigned long window) {
  Display* dpy = Dpy(display_);
  XSync(dpy, False);
  XWindowAttributes attributes;
  if (!XGetWindowAttributes(dpy, window, &attributes)) return {};
  int x = 0, y = 0;
  Window child = 0;
  // The attributes give a position relative to the parent; translating the window's own 0,0 yields
  // root coordinates.
  if (!XTranslateCoordinates(dpy, window, DefaultRootWindow(dpy), 0, 0, &x, &y, &child)) return {};
  return {x, y, attributes.width, attributes.height};
}

std::vector<std::uint32_t> XClient::Grab(const ScreenRect& rect) {
  Display* dpy = Dpy(display_);
  XSync(dpy, False);
  XImage* image = XGetImage(dpy, DefaultRootWindow(dpy), rect.x, rect.y, static_cast<unsigned>(rect.width),
                            static_cast<unsigned>(rect.height), AllPlanes, ZPixmap);
  if (image == nullptr) return {};
  std::vector<std::uint32_t> out;
  out.reserve(static_cast<std::size_t>(rect.width) * static_cast<std::size_t>(rect.height));
  // With any other channel layout the loop below does not run and the result stays empty.
  const bool rgb888 = image->red_mask == 0xFF0000 && image->green_mask == 0xFF00 && image->blue_mask == 0xFF;
  for (int y = 0; y < rect.height && rgb888; ++y) {
    for (int x = 0; x < rect.width; ++x) out.push_back(static_cast<std::uint32_t>(XGetPixel(image, x, y) & 0xFFFFFF));
  }
  XDestroyImage(image);
  return out;
}

long XClient::ProcessId(unsigned long window) {
  Display* dpy = Dpy(display_);
  const Atom pid_atom = XInternAtom(dpy, "_NET_WM_PID", False);
  Atom type = 0;
  int format = 0;
  unsigned long items = 0, after = 0;
  unsigned char* data = nullptr;
  long pid = -1;
  if (XGetWindowProperty(dpy, window, pid_atom, 0, 1, False, XA_CARDINAL, &type, &format, &items, &after, &data) ==
          Success &&
      data != nullptr) {
    // Xlib delivers format 32 items as longs, even where a long has 64 bits.
    if (format == 32 && items == 1) pid = *reinterpret_cast<long*>(data);
    XFree(data);
  }
  return pid;
}

bool XClient::AddKey(const std::string& keysym) {
  Display* dpy = Dpy(display_);
  const KeySym sym = XStringToKeysym(keysym.c_str());
  if (sym == NoSymbol) return false;
  int min_code = 0, max_code = 0;
  XDisplayKeycodes(dpy, &min_code, &max_code);
  int per_code = 0;
  KeySym* map = XGetKeyboardMapping(dpy, static_cast<KeyCode>(min_code), max_code - min_code + 1, &per_code);
  if (map == nullptr) return false;
  int spare = 0;
  // X keycodes start at 8 or above, so 0 can mean none found. With min_code 8 and per_code 7, code
  // 10 owns map entries 14 to 20.
  for (int code = max_code; code >= min_code && spare == 0; --code) {
    bool empty = true;
    for (int i = 0; i < per_code; ++i) empty = empty && map[(code - min_code) * per_code + i] == NoSymbol;
    if (empty) spare = code;
  }
  XFree(map);
  if (spare == 0) return false;
  // The same symbol at both levels makes Shift irrelevant.
  KeySym syms[2] = {sym, sym};
  XChangeKeyboardMapping(dpy, spare, 2, syms, 1);
  XSync(dpy, False);
  return true;
}

void XClient::Focus(unsigned long window) {
  Display* dpy = Dpy(display_);
  XSetInputFocus(dpy, window, RevertToParent, CurrentTime);
  XSync(dpy, False);
}

void XClient::Resize(unsigned long window, int width, int height) {
  Display* dpy = Dpy(display_);
  XResizeWindow(dpy, window, static_cast<unsigned>(width), static_cast<unsigned>(height));
  // After the sync the server has handled the request, but the window's owner may not have redrawn
  // yet.
  XSync(dpy, False);
}

void XClient::RequestClose(unsigned long window) {
  Display* dpy = Dpy(display_);
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = XInternAtom(dpy, "WM_PROTOCOLS", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = static_cast<long>(XInternAtom(dpy, "WM_DELETE_WINDOW", False));
  event.xclient.data.l[1] = CurrentTime;
  // An empty event mask sends the message to the client that created the window, which itself
  // decides whether to close.
  XSendEvent(dpy, window, False, NoEventMask, &event);
  XSync(dpy, False);
}

}  // namespace urok::testing
