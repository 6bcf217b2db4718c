// Claims a data folder the way the app does, for single_instance_test:
//
//   single_instance_probe <data folder> hand-over|refuse <wait in ms>
//
// Prints "primary", "handed-over" or "refused <message>" once the claim is
// settled. A primary then prints "activated <startup id>" for each later
// start that hands over to it, and reads commands from its standard input:
// "leave" (prints "left" once it gave its name up), "ping" (prints "pong");
// it ends at "exit" or at the end of its input.

#include <glib.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "core/single_instance.h"

namespace {

void say(const std::string& line) {
  std::printf("%s\n", line.c_str());
  std::fflush(stdout);
}

struct Session {
  shell::AppInstance* instance = nullptr;
  GMainLoop* loop = nullptr;
};

gboolean on_input(GIOChannel* channel, GIOCondition, gpointer data) {
  auto* session = static_cast<Session*>(data);
  gchar* line = nullptr;
  GIOStatus status = g_io_channel_read_line(channel, &line, nullptr, nullptr, nullptr);
  std::string command = status == G_IO_STATUS_NORMAL && line != nullptr ? g_strstrip(line) : "exit";
  g_free(line);
  if (command == "exit") {
    g_main_loop_quit(session->loop);
    return G_SOURCE_REMOVE;
  }
  if (command == "leave") {
    session->instance->leave();
    say("left");
  } else if (command == "ping") {
    say("pong");
  }
  return G_SOURCE_CONTINUE;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: single_instance_probe <data folder> hand-over|refuse <wait in ms>\n");
    return 2;
  }
  shell::InstanceOptions options;
  options.identifier = "app.vellarion.desktop";
  options.data_dir = argv[1];
  options.hand_over = std::string(argv[2]) == "hand-over";
  options.wait = std::chrono::milliseconds(std::atol(argv[3]));
  shell::InstanceClaim claim = shell::claim_instance(options);
  switch (claim.outcome) {
    case shell::InstanceClaim::Outcome::HandedOver:
      say("handed-over");
      return 0;
    case shell::InstanceClaim::Outcome::Refused:
      say("refused " + claim.message);
      return 101;
    case shell::InstanceClaim::Outcome::Primary:
      break;
  }
  say("primary");
  claim.instance->on_activate([](const std::string& startup_id) { say("activated " + startup_id); });

  Session session;
  session.instance = claim.instance.get();
  session.loop = g_main_loop_new(nullptr, FALSE);
  GIOChannel* input = g_io_channel_unix_new(0);
  g_io_add_watch(input, static_cast<GIOCondition>(G_IO_IN | G_IO_HUP | G_IO_ERR), on_input, &session);
  g_main_loop_run(session.loop);
  g_io_channel_unref(input);
  g_main_loop_unref(session.loop);
  return 0;
}
