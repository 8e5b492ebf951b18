/* virtual-input: a pointer and a keyboard for a Wayland compositor that has none, such as a headless
 * wlroots session (sway): it makes them through the compositor's zwlr_virtual_pointer_manager_v1
 * and zwp_virtual_keyboard_manager_v1, or, where those are missing (KWin), sends KWin's fake input
 * (org_kde_kwin_fake_input), and moves, clicks and types as told on standard input.
 *
 *   virtual-input WIDTH HEIGHT
 *
 * WIDTH and HEIGHT are the output's size in pixels. It connects to the display of the environment
 * (WAYLAND_DISPLAY, XDG_RUNTIME_DIR), makes the pointer and the keyboard on the compositor's seat
 * and prints "ready"; then it reads commands, one a line, until standard input ends:
 *   move X Y         the pointer to the output's pixel X, Y (0 <= X < WIDTH, 0 <= Y < HEIGHT)
 *   press BUTTON     BUTTON is left or right
 *   release BUTTON
 *   click BUTTON     a press and a release
 *   key NAME         presses and releases the key: Up, Down, Left, Right, Return, Escape, Tab,
 *                    space, Home or End (the names of their keysyms)
 *   sleep MS         waits MS milliseconds
 * Each pointer and key command ends with a roundtrip, so the compositor has handled it when the
 * command's answer, "ok" on standard output, comes. A command it does not know, a compositor
 * without the protocols or a display that goes away end it with status 1 and a message on
 * standard error; wrong arguments with status 2.
 *
 * The keyboard's keymap is the simplest xkb keymap the compositor compiles: the standard evdev
 * key codes and the us layout, by include, handed over in a memory file.
 *
 * The native build makes it (tests/e2e/CMakeLists.txt: build/native/tests/e2e/virtual-input), with
 * the client code wayland-scanner generates from the protocols' descriptions beside it
 * (virtual-pointer.xml, virtual-keyboard.xml).
 */
#define _GNU_SOURCE
#include <linux/input-event-codes.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/mman.h>
#include <time.h>
#include <unistd.h>
#include <wayland-client.h>

#include "fake-input-client.h"
#include "virtual-keyboard-client.h"
#include "virtual-pointer-client.h"

/* wl_keyboard's keymap format of an xkb keymap in text, and its key states. */
enum { kKeymapXkbV1 = 1, kKeyReleased = 0, kKeyPressed = 1 };

static const char kKeymap[] =
    "xkb_keymap {\n"
    "  xkb_keycodes { include \"evdev\" };\n"
    "  xkb_types { include \"complete\" };\n"
    "  xkb_compat { include \"complete\" };\n"
    "  xkb_symbols { include \"pc+us\" };\n"
    "};\n";

struct Key {
  const char* name;
  uint32_t code;
};

/* The keys it presses, by their keysyms' names, as Linux's input codes. */
static const struct Key kKeys[] = {
    {"Up", KEY_UP},      {"Down", KEY_DOWN}, {"Left", KEY_LEFT},   {"Right", KEY_RIGHT}, {"Return", KEY_ENTER},
    {"Escape", KEY_ESC}, {"Tab", KEY_TAB},   {"space", KEY_SPACE}, {"Home", KEY_HOME},   {"End", KEY_END},
};

struct Globals {
  struct wl_seat* seat;
  struct zwlr_virtual_pointer_manager_v1* pointers;
  struct zwp_virtual_keyboard_manager_v1* keyboards;
  struct org_kde_kwin_fake_input* fake;
};

struct Devices {
  struct wl_display* display;
  struct zwlr_virtual_pointer_v1* pointer;
  struct zwp_virtual_keyboard_v1* keyboard;
  struct org_kde_kwin_fake_input* fake; /* instead of the two above */
  uint32_t width, height;
};

static void onGlobal(void* data, struct wl_registry* registry, uint32_t name, const char* interface, uint32_t version) {
  struct Globals* globals = data;
  /* Version 1 of each: the requests used here are all in it. */
  if (strcmp(interface, wl_seat_interface.name) == 0 && globals->seat == NULL) {
    globals->seat = wl_registry_bind(registry, name, &wl_seat_interface, 1);
  } else if (strcmp(interface, zwlr_virtual_pointer_manager_v1_interface.name) == 0) {
    globals->pointers = wl_registry_bind(registry, name, &zwlr_virtual_pointer_manager_v1_interface, 1);
  } else if (strcmp(interface, zwp_virtual_keyboard_manager_v1_interface.name) == 0) {
    globals->keyboards = wl_registry_bind(registry, name, &zwp_virtual_keyboard_manager_v1_interface, 1);
  } else if (strcmp(interface, org_kde_kwin_fake_input_interface.name) == 0 && version >= 4) {
    globals->fake = wl_registry_bind(registry, name, &org_kde_kwin_fake_input_interface, 4);
  }
}

static void onGlobalRemove(void* data, struct wl_registry* registry, uint32_t name) {
  (void)data, (void)registry, (void)name;
}

static const struct wl_registry_listener registryListener = {onGlobal, onGlobalRemove};

static void fail(const char* message) {
  fprintf(stderr, "virtual-input: %s\n", message);
  exit(1);
}

/* roundtrip: waits until the compositor has handled every request sent, or ends the program,
 * saying why, when the connection broke (a protocol error included). */
static void roundtrip(struct wl_display* display) {
  if (wl_display_roundtrip(display) >= 0) return;
  const struct wl_interface* interface = NULL;
  uint32_t id = 0;
  const uint32_t code = wl_display_get_protocol_error(display, &interface, &id);
  if (interface != NULL) {
    fprintf(stderr, "virtual-input: protocol error %u on %s@%u\n", code, interface->name, id);
  } else {
    fprintf(stderr, "virtual-input: the display is gone (%s)\n", strerror(wl_display_get_error(display)));
  }
  exit(1);
}

/* Milliseconds of the monotonic clock, the time base of input events. */
static uint32_t now(void) {
  struct timespec time;
  clock_gettime(CLOCK_MONOTONIC, &time);
  return (uint32_t)(time.tv_sec * 1000 + time.tv_nsec / 1000000);
}

/* buttonCode NAME: Linux's code of the button, 0 for a name it does not know. */
static uint32_t buttonCode(const char* name) {
  if (strcmp(name, "left") == 0) return BTN_LEFT;
  if (strcmp(name, "right") == 0) return BTN_RIGHT;
  return 0;
}

/* keyCode NAME: Linux's code of the key of that keysym name, 0 for one it does not know. */
static uint32_t keyCode(const char* name) {
  for (size_t i = 0; i < sizeof kKeys / sizeof kKeys[0]; ++i)
    if (strcmp(name, kKeys[i].name) == 0) return kKeys[i].code;
  return 0;
}

/* parseNumber TEXT VALUE: true when TEXT is a decimal number of at most 6 digits, put in VALUE. */
static int parseNumber(const char* text, uint32_t* value) {
  const size_t length = strlen(text);
  if (length == 0 || length > 6 || strspn(text, "0123456789") != length) return 0;
  *value = (uint32_t)strtoul(text, NULL, 10);
  return 1;
}

/* makeKeyboard: the keyboard, with its keymap in a memory file that the compositor maps; the text
 * and its closing NUL, as the compositor reads a C string there. */
static struct zwp_virtual_keyboard_v1* makeKeyboard(struct wl_display* display, const struct Globals* globals) {
  const int fd = memfd_create("virtual-input-keymap", MFD_CLOEXEC);
  if (fd < 0 || write(fd, kKeymap, sizeof kKeymap) != (ssize_t)sizeof kKeymap) fail("cannot write the keymap");
  struct zwp_virtual_keyboard_v1* keyboard =
      zwp_virtual_keyboard_manager_v1_create_virtual_keyboard(globals->keyboards, globals->seat);
  zwp_virtual_keyboard_v1_keymap(keyboard, kKeymapXkbV1, fd, sizeof kKeymap);
  roundtrip(display);
  close(fd);
  return keyboard;
}

static void sendButton(const struct Devices* devices, uint32_t code, enum wl_pointer_button_state state) {
  if (devices->fake != NULL) {
    org_kde_kwin_fake_input_button(devices->fake, code, state);
    roundtrip(devices->display);
    return;
  }
  zwlr_virtual_pointer_v1_button(devices->pointer, now(), code, state);
  zwlr_virtual_pointer_v1_frame(devices->pointer);
  roundtrip(devices->display);
}

static void sendKey(const struct Devices* devices, uint32_t code, uint32_t state) {
  if (devices->fake != NULL) {
    org_kde_kwin_fake_input_keyboard_key(devices->fake, code, state);
    roundtrip(devices->display);
    return;
  }
  zwp_virtual_keyboard_v1_key(devices->keyboard, now(), code, state);
  roundtrip(devices->display);
}

/* runCommand LINE: carries out one command of standard input; fails on one it does not know. */
static void runCommand(const struct Devices* devices, const char* line) {
  char copy[256];
  snprintf(copy, sizeof copy, "%s", line);
  char* words[4] = {NULL, NULL, NULL, NULL};
  int count = 0;
  for (char* word = strtok(copy, " \t"); word != NULL; word = strtok(NULL, " \t")) {
    if (count == 4) break;
    words[count++] = word;
  }
  const char* verb = words[0];
  uint32_t x, y, milliseconds, code = count == 2 ? buttonCode(words[1]) : 0;
  const uint32_t key = count == 2 ? keyCode(words[1]) : 0;
  if (count == 3 && strcmp(verb, "move") == 0 && parseNumber(words[1], &x) && parseNumber(words[2], &y)) {
    if (x >= devices->width || y >= devices->height) {
      fprintf(stderr, "virtual-input: %u, %u is off the output of %u x %u\n", x, y, devices->width, devices->height);
      exit(1);
    }
    if (devices->fake != NULL) {
      org_kde_kwin_fake_input_pointer_motion_absolute(devices->fake, wl_fixed_from_int((int)x),
                                                      wl_fixed_from_int((int)y));
    } else {
      zwlr_virtual_pointer_v1_motion_absolute(devices->pointer, now(), x, y, devices->width, devices->height);
      zwlr_virtual_pointer_v1_frame(devices->pointer);
    }
    roundtrip(devices->display);
  } else if (count == 2 && strcmp(verb, "sleep") == 0 && parseNumber(words[1], &milliseconds)) {
    const struct timespec wait = {milliseconds / 1000, (long)(milliseconds % 1000) * 1000000L};
    nanosleep(&wait, NULL);
  } else if (code != 0 && strcmp(verb, "press") == 0) {
    sendButton(devices, code, WL_POINTER_BUTTON_STATE_PRESSED);
  } else if (code != 0 && strcmp(verb, "release") == 0) {
    sendButton(devices, code, WL_POINTER_BUTTON_STATE_RELEASED);
  } else if (code != 0 && strcmp(verb, "click") == 0) {
    sendButton(devices, code, WL_POINTER_BUTTON_STATE_PRESSED);
    sendButton(devices, code, WL_POINTER_BUTTON_STATE_RELEASED);
  } else if (key != 0 && strcmp(verb, "key") == 0) {
    sendKey(devices, key, kKeyPressed);
    sendKey(devices, key, kKeyReleased);
  } else {
    fprintf(stderr, "virtual-input: unknown command: %s\n", line);
    exit(1);
  }
}

int main(int argc, char** argv) {
  struct Devices devices = {NULL, NULL, NULL, NULL, 0, 0};
  if (argc != 3 || !parseNumber(argv[1], &devices.width) || !parseNumber(argv[2], &devices.height) ||
      devices.width == 0 || devices.height == 0) {
    fprintf(stderr, "usage: virtual-input WIDTH HEIGHT (the output's size in pixels)\n");
    return 2;
  }
  devices.display = wl_display_connect(NULL);
  if (devices.display == NULL) fail("cannot connect to the Wayland display (WAYLAND_DISPLAY, XDG_RUNTIME_DIR)");
  struct Globals globals = {NULL, NULL, NULL, NULL};
  struct wl_registry* registry = wl_display_get_registry(devices.display);
  wl_registry_add_listener(registry, &registryListener, &globals);
  roundtrip(devices.display);
  if (globals.pointers == NULL || globals.keyboards == NULL) {
    if (globals.fake == NULL)
      fail("the compositor offers neither zwlr_virtual_pointer_manager_v1 and zwp_virtual_keyboard_manager_v1 "
           "nor org_kde_kwin_fake_input (version 4)");
    /* KWin makes the fake devices when asked for them by name and reason. */
    devices.fake = globals.fake;
    org_kde_kwin_fake_input_authenticate(devices.fake, "virtual-input", "the end-to-end tests' pointer and keys");
    roundtrip(devices.display);
  } else {
    if (globals.seat == NULL) fail("the compositor offers no seat");
    devices.pointer = zwlr_virtual_pointer_manager_v1_create_virtual_pointer(globals.pointers, globals.seat);
    devices.keyboard = makeKeyboard(devices.display, &globals);
  }
  printf("ready\n");
  fflush(stdout);

  char line[256];
  while (fgets(line, sizeof line, stdin) != NULL) {
    line[strcspn(line, "\r\n")] = '\0';
    if (line[strspn(line, " \t")] == '\0') continue;
    runCommand(&devices, line);
    printf("ok\n");
    fflush(stdout);
  }

  if (devices.keyboard != NULL) zwp_virtual_keyboard_v1_destroy(devices.keyboard);
  if (devices.pointer != NULL) zwlr_virtual_pointer_v1_destroy(devices.pointer);
  if (globals.pointers != NULL) zwlr_virtual_pointer_manager_v1_destroy(globals.pointers);
  if (globals.keyboards != NULL) zwp_virtual_keyboard_manager_v1_destroy(globals.keyboards);
  if (globals.fake != NULL) org_kde_kwin_fake_input_destroy(globals.fake);
  if (globals.seat != NULL) wl_seat_destroy(globals.seat);
  wl_registry_destroy(registry);
  roundtrip(devices.display);
  wl_display_disconnect(devices.display);
  return 0;
}
