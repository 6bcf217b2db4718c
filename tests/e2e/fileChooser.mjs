// Answers the real GTK file chooser the way a person would, through the X
// server: the chooser's window gets the keyboard, then the location is
// entered, or the chooser is cancelled.
import { execFileSync, spawnSync } from "node:child_process";

const pause = (ms) => new Promise((r) => setTimeout(r, ms));

function visibleWindows(title) {
  const found = spawnSync("xdotool", ["search", "--onlyvisible", "--name", `^${title}$`], {
    encoding: "utf8",
  });
  return found.stdout.trim().split("\n").filter(Boolean);
}

// The X clipboard holds `text` (xclip stays behind to serve it, detached).
function putOnClipboard(text) {
  spawnSync("xclip", ["-selection", "clipboard"], { input: text, stdio: ["pipe", "ignore", "ignore"] });
}

/**
 * Waits for the chooser titled `title` and answers it with `location` (an
 * absolute path), or cancels it when `location` is null; resolves once the
 * chooser has closed.
 *
 * The location is pasted, not typed: typed key by key, the chooser's inline
 * completion can land between two keys on a slow machine and garble the
 * path. A "/" opens the location entry from any view (Ctrl+L does not leave
 * the "Recent" view a chooser opens in at first); Ctrl+A then Ctrl+V put the
 * whole path in it at once. Tries again while the chooser was not ready for
 * the keys.
 */
export async function answerFileChooser(title, location) {
  execFileSync("xdotool", ["search", "--sync", "--onlyvisible", "--name", `^${title}$`], {
    timeout: 20000,
  });
  const steps =
    location === null
      ? [{ key: "Escape" }]
      : [{ key: "slash" }, { key: "ctrl+a" }, { paste: location }, { key: "Return" }];
  for (let attempt = 0; attempt < 5; attempt++) {
    const id = visibleWindows(title).at(-1);
    if (!id) return;
    await pause(500 + attempt * 500);
    try {
      execFileSync("xdotool", ["windowfocus", "--sync", id]);
    } catch {
      continue; // closed meanwhile
    }
    for (const step of steps) {
      await pause(250);
      if (step.paste) {
        putOnClipboard(step.paste);
        execFileSync("xdotool", ["key", "ctrl+v"]);
        await pause(300); // the paste lands in the entry asynchronously
      }
      if (step.key) execFileSync("xdotool", ["key", step.key]);
    }
    for (let wait = 0; wait < 20 && visibleWindows(title).length > 0; wait++) await pause(200);
    if (visibleWindows(title).length === 0) return;
  }
  throw new Error(`the file chooser "${title}" did not take ${location ?? "the cancel"}`);
}
