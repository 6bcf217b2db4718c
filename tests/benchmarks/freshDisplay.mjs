// A new virtual X server for one launch of a program under benchmark. With
// one server for a whole benchmark, the server's own work grew from the third
// launch on (during the gallery's scrolling its CPU time went from about
// 0.15 s to 1.8 s, the app's unchanged), and every later figure with it.
import { spawn } from "node:child_process";

/** Runs `body` with `env.DISPLAY` naming a fresh Xvfb, which ends with it. */
export async function withFreshDisplay(env, body) {
  const server = spawn("Xvfb", ["-displayfd", "3", "-screen", "0", "1920x1080x24", "-nolisten", "tcp"], {
    stdio: ["ignore", "ignore", "ignore", "pipe"],
  });
  const exited = new Promise((resolve) => server.once("exit", resolve));
  const display = await new Promise((resolve, reject) => {
    server.once("error", reject);
    server.once("exit", (code) => reject(new Error(`Xvfb exited with ${code}`)));
    let text = "";
    server.stdio[3].on("data", (chunk) => {
      text += chunk;
      if (text.includes("\n")) resolve(`:${text.trim()}`);
    });
  });
  const before = env.DISPLAY;
  env.DISPLAY = display;
  try {
    return await body();
  } finally {
    env.DISPLAY = before;
    server.kill();
    await exited;
  }
}
