// Builds the bare WebKitGTK window of the benchmarks (bare_webview.cpp, with
// the shell's painting and compositing choices) into the temporary folder;
// gives its path.
import { execFileSync } from "node:child_process";
import { tmpdir } from "node:os";
import path from "node:path";
import { fileURLToPath } from "node:url";

const here = path.dirname(fileURLToPath(import.meta.url));
const shell = path.resolve(here, "../../shell");

export function buildBareWebview() {
  const bare = path.join(tmpdir(), "vellarion-bare-webview");
  const sources = `${here}/bare_webview.cpp ${shell}/window/painting_mode.cpp`;
  execFileSync("sh", [
    "-c",
    `g++ -std=c++20 -O2 -I${shell} ${sources} -o ${bare} $(pkg-config --cflags --libs webkit2gtk-4.1 egl)`,
  ]);
  return bare;
}
