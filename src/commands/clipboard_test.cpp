/*
 * Tests copy_image_to_clipboard from outside. It covers files that fail before the clipboard is
 * touched and the refusal when no GTK main loop runs. Given a display and xclip, it also runs a
 * round trip in which another process pastes the picture and it decodes back to the same pixels.
 * Each test gets a temporary home with a 3 x 2 PNG in its documents folder.
 */
#include "commands/clipboard.h"

#include <gtk/gtk.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <thread>

#include "commands/image_decoder.h"
#include "core/main_thread.h"
#include "temp_home.h"

namespace vellarion_lib::commands {
namespace {

namespace fs = std::filesystem;

// True only when prefix sits at position 0, since rfind starting at 0 looks nowhere else.
bool starts_with(const std::string& text, const std::string& prefix) { return text.rfind(prefix, 0) == 0; }

// 3 x 2 pixels, one of them half transparent.
const std::vector<std::uint8_t> PIXELS = {
    255, 0, 0, 255, /**/ 0, 255, 0, 255, /**/ 0, 0, 255, 255, 255, 255, 255, 128, /**/ 10, 20, 30, 255, /**/ 0, 0, 0, 0,
};

void save_pixels(const fs::path& path, const char* format) {
  // The rowstride 12 is 3 pixels of 4 bytes. No destroy function is passed because PIXELS keeps
  // the memory.
  GdkPixbuf* pixbuf = gdk_pixbuf_new_from_data(PIXELS.data(), GDK_COLORSPACE_RGB, TRUE, 8, 3, 2, 12, nullptr, nullptr);
  ASSERT_TRUE(gdk_pixbuf_save(pixbuf, path.c_str(), format, nullptr, nullptr));
  g_object_unref(pixbuf);
}

class CopyImageToClipboardTest : public ::testing::Test {
 protected:
  vellarion_test::TempHome home;
  fs::path png = home.documents() / "picture.png";
  void SetUp() override { save_pixels(png, "png"); }
};

TEST_F(CopyImageToClipboardTest, FilesThatAreNoImageFailBeforeTheClipboard) {
  std::ofstream(home.documents() / "notes.png") << "just some text";
  save_pixels(home.documents() / "picture.bmp", "bmp");
  std::ofstream(home.documents() / "cut.png", std::ios::binary) << "\x89PNG\r\n\x1a\n\x00\x00\x00\x0dIHDR";
  // The documents folder exists, so it passes the existence check and fails at the read. The URL
  // is no local path and stops at the first check.
  const std::pair<std::string, std::string> cases[] = {
      {(home.documents() / "missing.png").string(), "File not found: " + (home.documents() / "missing.png").string()},
      {"https://cdn.example.com/cat.png", "File not found: https://cdn.example.com/cat.png"},
      {home.documents().string(), "Failed to read image file: Is a directory"},
      {(home.documents() / "notes.png").string(), "Failed to decode image: "},
      {(home.documents() / "picture.bmp").string(), "Failed to decode image: "},
      {(home.documents() / "cut.png").string(), "Failed to decode image: "},
  };
  for (const auto& [path, error] : cases) {
    auto copied = copy_image_to_clipboard(path);
    ASSERT_FALSE(copied.ok()) << path;
    EXPECT_TRUE(starts_with(copied.error(), error)) << path << ": " << copied.error();
    // An expectation ending in a blank is only a prefix, and the decoder's own text must follow
    // it.
    if (error.back() == ' ') {
      EXPECT_GT(copied.error().size(), error.size()) << "the decoder's reason follows";
    }
  }
}

TEST_F(CopyImageToClipboardTest, WithoutARunningMainLoopTheClipboardIsUnavailable) {
  // The test thread runs no loop, so acquiring the default context succeeds and the copy is
  // refused before any display is looked at.
  auto copied = copy_image_to_clipboard(png.string());
  ASSERT_FALSE(copied.ok());
  EXPECT_EQ(copied.error(), "Failed to initialise clipboard: the GTK main loop is not running");
}

std::string read_command_output(const std::string& command) {
  std::string output;
  FILE* pipe = ::popen(command.c_str(), "r");
  // A failed popen gives empty output, which the decode below then rejects.
  if (pipe == nullptr) return output;
  char buffer[4096];
  std::size_t n = 0;
  while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, n);
  ::pclose(pipe);
  return output;
}

TEST_F(CopyImageToClipboardTest, OtherProgramsCanPasteTheImage) {
  if (!gtk_init_check(nullptr, nullptr)) GTEST_SKIP() << "no display";
  if (std::system("command -v xclip >/dev/null") != 0) GTEST_SKIP() << "xclip is not installed";

  GMainLoop* loop = g_main_loop_new(nullptr, FALSE);
  shell::Status copied = shell::error("not run");
  std::string pasted;
  std::thread worker;
  // Started from inside the loop, so the command finds it running; the loop
  // keeps turning while xclip asks this process for the image.
  shell::post_to_main([&] {
    // The copy runs on a worker because it waits on the main thread. That thread must stay free to
    // run the posted work and to answer xclip.
    worker = std::thread([&] {
      copied = copy_image_to_clipboard(png.string());
      // timeout 20 ends the paste if the selection is never served.
      if (copied) pasted = read_command_output("timeout 20 xclip -selection clipboard -t image/png -o");
      shell::post_to_main([&] { g_main_loop_quit(loop); });
    });
  });
  g_main_loop_run(loop);
  // The thread must be joined before it is destroyed, because destroying a joinable std::thread
  // terminates the program.
  worker.join();
  g_main_loop_unref(loop);

  ASSERT_TRUE(copied.ok()) << copied.error();
  auto image = decode_image(std::span(reinterpret_cast<const std::uint8_t*>(pasted.data()), pasted.size()));
  ASSERT_TRUE(image.ok()) << image.error() << " (" << pasted.size() << " bytes pasted)";
  EXPECT_EQ(image->width, 3u);
  EXPECT_EQ(image->height, 2u);
  // Comparing all 24 bytes shows that the half-transparent and fully transparent pixels keep their
  // alpha through the clipboard.
  EXPECT_EQ(image->pixels, PIXELS);
}

}  // namespace
}  // namespace vellarion_lib::commands
