// For tests and the fuzz target: an input stream that hands out given pieces
// of data, one per read (cut to the reader's count), and then either ends or
// fails with a given message.
#pragma once

#include <gio/gio.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace shell::testing {

struct StreamScript {
  std::vector<std::string> pieces;
  std::string failure;  // empty: the stream ends after the pieces
};

struct ScriptedStream {
  GInputStream parent;
  StreamScript* script;
  std::size_t piece;
  std::size_t offset;
};

struct ScriptedStreamClass {
  GInputStreamClass parent_class;
};

inline gssize scripted_read(GInputStream* stream, void* buffer, gsize count, GCancellable*, GError** error) {
  auto* self = reinterpret_cast<ScriptedStream*>(stream);
  StreamScript& script = *self->script;
  while (self->piece < script.pieces.size() && self->offset == script.pieces[self->piece].size()) {
    ++self->piece;
    self->offset = 0;
  }
  if (self->piece == script.pieces.size()) {
    if (script.failure.empty()) return 0;
    g_set_error_literal(error, G_IO_ERROR, G_IO_ERROR_FAILED, script.failure.c_str());
    return -1;
  }
  const std::string& piece = script.pieces[self->piece];
  std::size_t n = std::min<std::size_t>(count, piece.size() - self->offset);
  std::memcpy(buffer, piece.data() + self->offset, n);
  self->offset += n;
  return static_cast<gssize>(n);
}

inline GType scripted_stream_get_type() {
  static GType type = [] {
    GTypeInfo info = {};
    info.class_size = sizeof(ScriptedStreamClass);
    info.class_init = [](gpointer klass, gpointer) { G_INPUT_STREAM_CLASS(klass)->read_fn = scripted_read; };
    info.instance_size = sizeof(ScriptedStream);
    return g_type_register_static(G_TYPE_INPUT_STREAM, "VellarionScriptedStream", &info, GTypeFlags(0));
  }();
  return type;
}

// The stream reads `script`, which must outlive it.
inline GInputStream* scripted_stream_new(StreamScript& script) {
  auto* self = static_cast<ScriptedStream*>(g_object_new(scripted_stream_get_type(), nullptr));
  self->script = &script;
  self->piece = 0;
  self->offset = 0;
  return G_INPUT_STREAM(self);
}

}  // namespace shell::testing
