// Release archives for the update tests: packed as the updater reads them
// and signed with our tool and the key the test build trusts (scripts/test.sh).
import { execFileSync } from "node:child_process";
import path from "node:path";
import { binary } from "./harness.mjs";

// The test build's feed address: http://127.0.0.1:47614/releases/latest.json.
export const FEED_PORT = 47614;
export const FEED_PATH = "/releases/latest.json";

const buildDir = path.resolve(path.dirname(binary), "..");
export const signingTool = path.join(buildDir, "tests/fakes/minisign_tool");
export const buildKey = path.join(buildDir, "updater-test-key/minisign.key");

// A gzip-compressed tar of `stage/vellarion`, written to `archive`.
export function packRelease(stage, archive) {
  execFileSync("tar", [
    "--format=ustar",
    "--owner=0",
    "--group=0",
    "-czf",
    archive,
    "-C",
    stage,
    "vellarion",
  ]);
  return archive;
}

// The minisign signature file of `file`, as text.
export function sign(file, secretKey = buildKey) {
  return execFileSync(signingTool, ["sign", secretKey, file], {
    encoding: "utf8",
  });
}
