/*
 * Detects whether every EGL device is a software rasteriser and, if so, switches WebKit to CPU
 * painting and damage-only compositing. egl_device_extensions gathers each device's extension
 * string, and only_software_rasterisers looks for Mesa's software token in every one.
 * renders_in_software caches that answer, while choose_painting_mode and choose_compositing take
 * the answer as an argument.
 */
#include "window/painting_mode.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <webkit2/webkit2.h>

#include <cstdlib>
#include <sstream>

namespace shell {

namespace {

// WebKit's own switch between its GPU and CPU painting.
constexpr const char* CPU_RENDERING_VARIABLE = "WEBKIT_SKIA_ENABLE_CPU_RENDERING";

// WebKit's switch for composing only the damaged parts of the window.
constexpr const char* DAMAGE_COMPOSITING_FEATURE = "UseDamagingInformationForCompositing";

// Upper bound on the devices listed: eglQueryDevicesEXT writes at most this many and reports how
// many it wrote in count.
constexpr EGLint MAX_DEVICES = 32;

// Splits on whitespace and compares whole words, so a word that only begins with the token does
// not match.
bool has_token(const std::string& list, const std::string& token) {
  std::istringstream words(list);
  std::string word;
  while (words >> word) {
    if (word == token) return true;
  }
  return false;
}

}  // namespace

std::vector<std::string> egl_device_extensions() {
  // Listing devices needs no display and loads no driver, unlike initialising
  // a display (which costs about 300 ms with llvmpipe).
  auto query_devices = reinterpret_cast<PFNEGLQUERYDEVICESEXTPROC>(eglGetProcAddress("eglQueryDevicesEXT"));
  auto query_string = reinterpret_cast<PFNEGLQUERYDEVICESTRINGEXTPROC>(eglGetProcAddress("eglQueryDeviceStringEXT"));
  // Either entry point is null when the EGL library lacks the device extensions, and the empty
  // result then counts as not software only.
  if (query_devices == nullptr || query_string == nullptr) return {};
  EGLDeviceEXT devices[MAX_DEVICES];
  EGLint count = 0;
  if (query_devices(MAX_DEVICES, devices, &count) != EGL_TRUE) return {};
  std::vector<std::string> extensions;
  for (EGLint i = 0; i < count; ++i) {
    const char* list = query_string(devices[i], EGL_EXTENSIONS);
    // A null extension string is kept as an empty entry, so that device lacks the software token
    // and makes the answer false.
    extensions.emplace_back(list != nullptr ? list : "");
  }
  return extensions;
}

bool only_software_rasterisers(const std::vector<std::string>& device_extensions) {
  if (device_extensions.empty()) return false;
  for (const auto& list : device_extensions) {
    if (!has_token(list, "EGL_MESA_device_software")) return false;
  }
  return true;
}

bool renders_in_software() {
  // A function-local static is initialised once, on the first call, even when several threads call
  // at the same time.
  static const bool software_only = only_software_rasterisers(egl_device_extensions());
  return software_only;
}

void choose_painting_mode(bool software_only) {
  // Any value already set, even "0", is kept as it is.
  if (std::getenv(CPU_RENDERING_VARIABLE) != nullptr) return;
  if (software_only) setenv(CPU_RENDERING_VARIABLE, "1", 0);
}

void choose_compositing(WebKitSettings* settings, bool software_only) {
  if (!software_only) return;
  WebKitFeatureList* features = webkit_settings_get_all_features();
  // The feature is found by its identifier. If this WebKit has no such feature, the settings stay
  // as they were.
  for (gsize i = 0; i < webkit_feature_list_get_length(features); ++i) {
    WebKitFeature* feature = webkit_feature_list_get(features, i);
    if (g_strcmp0(webkit_feature_get_identifier(feature), DAMAGE_COMPOSITING_FEATURE) == 0)
      webkit_settings_set_feature_enabled(settings, feature, TRUE);
  }
  webkit_feature_list_unref(features);
}

}  // namespace shell
