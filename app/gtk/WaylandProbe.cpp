/*
 * Opens a brief connection of its own, lets the registry's events set one local flag, and closes
 * it again.
 */
#include "app/gtk/WaylandProbe.h"

#include <wayland-client.h>

#include <cstring>

namespace {

void Global(void* data, wl_registry*, uint32_t, const char* interface, uint32_t) {
  if (std::strcmp(interface, "zwlr_layer_shell_v1") == 0) *static_cast<bool*>(data) = true;
}

// Needed though empty: libwayland aborts on an event whose handler is null.
void GlobalRemoved(void*, wl_registry*, uint32_t) {}

constexpr wl_registry_listener kListener{Global, GlobalRemoved};

}  // namespace

// The compositor lists its globals in answer to the registry's first roundtrip.
bool CompositorOffersLayerShell() {
  wl_display* display = wl_display_connect(nullptr);
  if (display == nullptr) return false;
  bool offered = false;
  wl_registry* registry = wl_display_get_registry(display);
  wl_registry_add_listener(registry, &kListener, &offered);
  // Global runs inside this call; on failure (-1) even a name already seen counts as not offered.
  if (wl_display_roundtrip(display) < 0) offered = false;
  wl_registry_destroy(registry);
  wl_display_disconnect(display);
  return offered;
}
