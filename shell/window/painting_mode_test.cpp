#include "window/painting_mode.h"

#include <gtest/gtest.h>
#include <webkit2/webkit2.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace shell {
namespace {

constexpr const char* VARIABLE = "WEBKIT_SKIA_ENABLE_CPU_RENDERING";

// Extension lists as Mesa reports them: llvmpipe, then a GPU with its render node.
const std::string SOFTWARE = "EGL_MESA_device_software EGL_EXT_device_drm_render_node";
const std::string GPU = "EGL_EXT_device_drm EGL_EXT_device_drm_render_node";

TEST(PaintingMode, OnlySoftwareRasterisersWhenEveryDeviceIsOne) {
  struct Case {
    std::vector<std::string> devices;
    bool software_only;
  };
  const Case cases[] = {
      {{SOFTWARE}, true},
      {{SOFTWARE, SOFTWARE}, true},
      {{GPU}, false},
      {{SOFTWARE, GPU}, false},
      {{GPU, SOFTWARE}, false},
      {{""}, false},                           // a device that names no extension
      {{"EGL_MESA_device_softwareX"}, false},  // whole names only
      {{}, false},                             // nothing known
  };
  for (const auto& c : cases) {
    EXPECT_EQ(only_software_rasterisers(c.devices), c.software_only) << ::testing::PrintToString(c.devices);
  }
}

class PaintingModeChoice : public ::testing::Test {
 protected:
  void SetUp() override { unsetenv(VARIABLE); }
  void TearDown() override { unsetenv(VARIABLE); }
  static const char* chosen() { return std::getenv(VARIABLE); }
};

TEST_F(PaintingModeChoice, PaintsOnTheCpuWithoutAGpu) {
  choose_painting_mode(true);
  ASSERT_NE(chosen(), nullptr);
  EXPECT_STREQ(chosen(), "1");
}

TEST_F(PaintingModeChoice, LeavesWebKitsDefaultWithAGpu) {
  choose_painting_mode(false);
  EXPECT_EQ(chosen(), nullptr);
}

TEST_F(PaintingModeChoice, KeepsWhatTheEnvironmentAlreadySays) {
  setenv(VARIABLE, "0", 1);
  choose_painting_mode(true);
  EXPECT_STREQ(chosen(), "0");
}

// Whether the settings have the compositor draw only what changed.
bool composes_damage_only(WebKitSettings* settings) {
  WebKitFeatureList* features = webkit_settings_get_all_features();
  bool enabled = false;
  for (gsize i = 0; i < webkit_feature_list_get_length(features); ++i) {
    WebKitFeature* feature = webkit_feature_list_get(features, i);
    if (g_strcmp0(webkit_feature_get_identifier(feature), "UseDamagingInformationForCompositing") == 0)
      enabled = webkit_settings_get_feature_enabled(settings, feature);
  }
  webkit_feature_list_unref(features);
  return enabled;
}

TEST(Compositing, DrawsOnlyWhatChangedWithoutAGpu) {
  for (bool software_only : {false, true}) {
    WebKitSettings* settings = webkit_settings_new();
    ASSERT_FALSE(composes_damage_only(settings));  // WebKit's default
    choose_compositing(settings, software_only);
    EXPECT_EQ(composes_damage_only(settings), software_only);
    g_object_unref(settings);
  }
}

TEST(PaintingMode, ListsTheSystemsDevices) {
  // Every machine this runs on has Mesa's EGL, which always offers llvmpipe.
  const auto devices = egl_device_extensions();
  ASSERT_FALSE(devices.empty());
  bool software = false;
  for (const auto& list : devices) software = software || list.find("EGL_MESA_device_software") != std::string::npos;
  EXPECT_TRUE(software);
  // The answer for the whole system agrees with its devices.
  EXPECT_EQ(renders_in_software(), only_software_rasterisers(devices));
}

}  // namespace
}  // namespace shell
