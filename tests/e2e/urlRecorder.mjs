// The desktop's default application for web links and folders, replaced in tests by a
// script that writes down every URL it is started with.
import { chmodSync, existsSync, mkdirSync, readFileSync, writeFileSync } from "node:fs";
import path from "node:path";

// Gives the file the URLs are written to; GIO reads these files at start.
export function installUrlRecorder(env) {
  const bin = path.join(env.HOME, "bin");
  mkdirSync(bin, { recursive: true });
  const log = path.join(env.HOME, "opened-urls.txt");
  const script = path.join(bin, "record-url");
  writeFileSync(script, `#!/bin/sh\nprintf '%s\\n' "$1" >> '${log}'\n`);
  chmodSync(script, 0o755);
  const applications = path.join(env.XDG_DATA_HOME, "applications");
  mkdirSync(applications, { recursive: true });
  writeFileSync(
    path.join(applications, "vellarion-test-recorder.desktop"),
    [
      "[Desktop Entry]",
      "Type=Application",
      "Name=URL recorder",
      `Exec=${script} %u`,
      "MimeType=x-scheme-handler/http;x-scheme-handler/https;inode/directory;",
      "",
    ].join("\n"),
  );
  mkdirSync(env.XDG_CONFIG_HOME, { recursive: true });
  writeFileSync(
    path.join(env.XDG_CONFIG_HOME, "mimeapps.list"),
    [
      "[Default Applications]",
      "x-scheme-handler/http=vellarion-test-recorder.desktop",
      "x-scheme-handler/https=vellarion-test-recorder.desktop",
      "inode/directory=vellarion-test-recorder.desktop",
      "",
    ].join("\n"),
  );
  return log;
}

// The URLs opened so far; waits up to 10 s for the first.
export async function readRecordedUrls(log) {
  for (let attempt = 0; attempt < 100 && !existsSync(log); attempt++) {
    await new Promise((r) => setTimeout(r, 100));
  }
  return existsSync(log) ? readFileSync(log, "utf8").split("\n").filter(Boolean) : [];
}
