/* virtual-pointer: a pointer device for a Wayland compositor that has none, such as a headless
 * wlroots session (sway): it makes one through the compositor's zwlr_virtual_pointer_manager_v1
 * and moves and clicks it as told on standard input.
 *
 *   virtual-pointer WIDTH HEIGHT
 *
 * WIDTH and HEIGHT are the output's size in pixels. It connects to the display of the environment
 * (WAYLAND_DISPLAY, XDG_RUNTIME_DIR), makes the pointer on the compositor's seat and prints "ready";
 * then it reads commands, one a line, until standard input ends:
 *   move X Y         to the output's pixel X, Y (0 <= X < WIDTH, 0 <= Y < HEIGHT)
 *   press BUTTON     BUTTON is left or right
 *   release BUTTON
 *   click BUTTON     a press and a release
 *   sleep MS         waits MS milliseconds
 * Each pointer command ends with a frame and a roundtrip, so the compositor has handled it when
 * the command's answer, "ok" on standard output, comes. A command it does not know, a compositor
 * without the protocol or a display that goes away end it with status 1 and a message on standard
 * error; wrong arguments with status 2.
 *
 * The native build makes it (tests/e2e/CMakeLists.txt: build/native/tests/e2e/virtual-pointer), with
 * the client code wayland-scanner generates from the protocol's description beside it
 * (virtual-pointer.xml).
 */
#define _POSIX_C_SOURCE 200809L
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <wayland-client.h>

#include "virtual-pointer-client.h"

/* Linux's input codes of the buttons (linux/input-event-codes.h). */
enum { kButtonLeft = 0x110, kButtonRight = 0x111 };

struct Globals {
  struct wl_seat* seat;
  struct zwlr_virtual_pointer_manager_v1* manager;
};

static void onGlobal(void* data, struct wl_registry* registry, uint32_t name, const char* interface, uint32_t version) {
  struct Globals* globals = data;
  (void)version;
  /* Version 1 of both: the requests used here are all in it. */
  if (strcmp(interface, wl_seat_interface.name) == 0 && globals->seat == NULL) {
    globals->seat = wl_registry_bind(registry, name, &wl_seat_interface, 1);
  } else if (strcmp(interface, zwlr_virtual_pointer_manager_v1_interface.name) == 0) {
    globals->manager = wl_registry_bind(registry, name, &zwlr_virtual_pointer_manager_v1_interface, 1);
  }
}

static void onGlobalRemove(void* data, struct wl_registry* registry, uint32_t name) {
  (void)data, (void)registry, (void)name;
}

static const struct wl_registry_listener registryListener = {onGlobal, onGlobalRemove};

static void fail(const char* message) {
  fprintf(stderr, "virtual-pointer: %s\n", message);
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
    fprintf(stderr, "virtual-pointer: protocol error %u on %s@%u\n", code, interface->name, id);
  } else {
    fprintf(stderr, "virtual-pointer: the display is gone (%s)\n", strerror(wl_display_get_error(display)));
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
  if (strcmp(name, "left") == 0) return kButtonLeft;
  if (strcmp(name, "right") == 0) return kButtonRight;
  return 0;
}

/* parseNumber TEXT VALUE: true when TEXT is a decimal number of at most 6 digits, put in VALUE. */
static int parseNumber(const char* text, uint32_t* value) {
  const size_t length = strlen(text);
  if (length == 0 || length > 6 || strspn(text, "0123456789") != length) return 0;
  *value = (uint32_t)strtoul(text, NULL, 10);
  return 1;
}

static void sendButton(struct wl_display* display, struct zwlr_virtual_pointer_v1* pointer, uint32_t code,
                       enum wl_pointer_button_state state) {
  zwlr_virtual_pointer_v1_button(pointer, now(), code, state);
  zwlr_virtual_pointer_v1_frame(pointer);
  roundtrip(display);
}

/* runCommand LINE: carries out one command of standard input; fails on one it does not know. */
static void runCommand(struct wl_display* display, struct zwlr_virtual_pointer_v1* pointer, uint32_t width,
                       uint32_t height, const char* line) {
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
  if (count == 3 && strcmp(verb, "move") == 0 && parseNumber(words[1], &x) && parseNumber(words[2], &y)) {
    if (x >= width || y >= height) {
      fprintf(stderr, "virtual-pointer: %u, %u is off the output of %u x %u\n", x, y, width, height);
      exit(1);
    }
    zwlr_virtual_pointer_v1_motion_absolute(pointer, now(), x, y, width, height);
    zwlr_virtual_pointer_v1_frame(pointer);
    roundtrip(display);
  } else if (count == 2 && strcmp(verb, "sleep") == 0 && parseNumber(words[1], &milliseconds)) {
    const struct timespec wait = {milliseconds / 1000, (long)(milliseconds % 1000) * 1000000L};
    nanosleep(&wait, NULL);
  } else if (code != 0 && strcmp(verb, "press") == 0) {
    sendButton(display, pointer, code, WL_POINTER_BUTTON_STATE_PRESSED);
  } else if (code != 0 && strcmp(verb, "release") == 0) {
    sendButton(display, pointer, code, WL_POINTER_BUTTON_STATE_RELEASED);
  } else if (code != 0 && strcmp(verb, "click") == 0) {
    sendButton(display, pointer, code, WL_POINTER_BUTTON_STATE_PRESSED);
    sendButton(display, pointer, code, WL_POINTER_BUTTON_STATE_RELEASED);
  } else {
    fprintf(stderr, "virtual-pointer: unknown command: %s\n", line);
    exit(1);
  }
}

int main(int argc, char** argv) {
  uint32_t width = 0, height = 0;
  if (argc != 3 || !parseNumber(argv[1], &width) || !parseNumber(argv[2], &height) || width == 0 || height == 0) {
    fprintf(stderr, "usage: virtual-pointer WIDTH HEIGHT (the output's size in pixels)\n");
    return 2;
  }
  struct wl_display* display = wl_display_connect(NULL);
  if (display == NULL) fail("cannot connect to the Wayland display (WAYLAND_DISPLAY, XDG_RUNTIME_DIR)");
  struct Globals globals = {NULL, NULL};
  struct wl_registry* registry = wl_display_get_registry(display);
  wl_registry_add_listener(registry, &registryListener, &globals);
  roundtrip(display);
  if (globals.manager == NULL) fail("the compositor offers no zwlr_virtual_pointer_manager_v1");

  /* Without a seat the compositor picks one; a headless session has just one. */
  struct zwlr_virtual_pointer_v1* pointer =
      zwlr_virtual_pointer_manager_v1_create_virtual_pointer(globals.manager, globals.seat);
  roundtrip(display);
  printf("ready\n");
  fflush(stdout);

  char line[256];
  while (fgets(line, sizeof line, stdin) != NULL) {
    line[strcspn(line, "\r\n")] = '\0';
    if (line[strspn(line, " \t")] == '\0') continue;
    runCommand(display, pointer, width, height, line);
    printf("ok\n");
    fflush(stdout);
  }

  zwlr_virtual_pointer_v1_destroy(pointer);
  zwlr_virtual_pointer_manager_v1_destroy(globals.manager);
  if (globals.seat != NULL) wl_seat_destroy(globals.seat);
  wl_registry_destroy(registry);
  roundtrip(display);
  wl_display_disconnect(display);
  return 0;
}
