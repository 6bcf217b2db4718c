// The system clipboard, for images; free of GTK so that backend code can use it.
#pragma once

#include <string>

#include "commands/image_decoder.h"
#include "core/result.h"

namespace vellarion_lib::commands {

// Why the clipboard is out of reach: no running GTK main loop or no display.
// Empty when it can be used. Call from any thread but the main one.
std::string clipboard_unavailable_reason();

// Puts `image` on the CLIPBOARD selection as an image, offered in the usual
// image types. The program keeps answering requests for it while it runs, and
// a clipboard manager, where there is one, is asked to keep a copy. Runs on
// the main thread and waits for it; must not be called from the main thread.
// Fails (with the clipboard's reason) when ownership of the selection could
// not be taken.
shell::Status set_clipboard_image(const RgbaImage& image);

}  // namespace vellarion_lib::commands
