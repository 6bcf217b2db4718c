import { afterEach, describe, expect, it, vi } from "vitest";
import { deferred, fakeBridge } from "../testing/fakeBridge";
import { flushBeforeQuit, installBeforeQuit, storeBeforeQuitLimitMs } from "./beforeQuit";
import { restartApp } from "./updates/updaterBridge";

vi.mock("./invoke", () => ({ invoke: fakeBridge.invoke }));

// What the shell runs in the page before the app quits (shell/core/quit_sequence.h).
const askedByTheShell = () => window.__vellarionBeforeQuit!();

describe("storing what the page holds before the app quits", () => {
  const offs: (() => void)[] = [];
  afterEach(() => {
    for (const off of offs.splice(0)) off();
    delete window.__vellarionBeforeQuit;
    vi.restoreAllMocks();
  });

  it("runs every flush, then answers once the writes under way have ended", async () => {
    const order: string[] = [];
    const writes = deferred<void>();
    installBeforeQuit(() => {
      order.push("wait for writes");
      return writes.promise;
    });
    offs.push(flushBeforeQuit(() => order.push("canvas")));
    offs.push(flushBeforeQuit(() => order.push("other")));

    let answered = false;
    const asked = askedByTheShell().then(() => (answered = true));
    expect(order).toEqual(["canvas", "other", "wait for writes"]);
    await Promise.resolve();
    expect(answered).toBe(false);
    writes.resolve();
    await asked;
    expect(answered).toBe(true);
  });

  it("goes on past a flush that throws, and leaves out a flush taken back", async () => {
    vi.spyOn(console, "error").mockImplementation(() => {});
    const ran: string[] = [];
    installBeforeQuit(() => Promise.resolve());
    offs.push(
      flushBeforeQuit(() => {
        throw new Error("broken");
      }),
    );
    const off = flushBeforeQuit(() => ran.push("taken back"));
    offs.push(flushBeforeQuit(() => ran.push("kept")));
    off();

    await askedByTheShell();
    expect(ran).toEqual(["kept"]);
    expect(console.error).toHaveBeenCalledWith(
      "[quit] could not store before quitting:",
      expect.any(Error),
    );
  });
});

describe("the restart into an installed update", () => {
  afterEach(() => {
    delete window.__vellarionBeforeQuit;
    fakeBridge.reset();
    vi.useRealTimers();
  });

  it("asks for the restart only once the pending edit's write has ended", async () => {
    fakeBridge.on("plugin:process|restart", () => null);
    const writes = deferred<void>();
    let flushed = false;
    installBeforeQuit(() => writes.promise);
    const off = flushBeforeQuit(() => (flushed = true));

    const restarted = restartApp();
    await Promise.resolve();
    expect(flushed).toBe(true);
    expect(fakeBridge.callsOf("plugin:process|restart")).toHaveLength(0);
    writes.resolve();
    await restarted;
    expect(fakeBridge.callsOf("plugin:process|restart")).toHaveLength(1);
    off();
  });

  it("restarts after a few seconds when the writes never end", async () => {
    vi.useFakeTimers();
    fakeBridge.on("plugin:process|restart", () => null);
    installBeforeQuit(() => new Promise(() => {}));

    const restarted = restartApp();
    await vi.advanceTimersByTimeAsync(storeBeforeQuitLimitMs - 1);
    expect(fakeBridge.callsOf("plugin:process|restart")).toHaveLength(0);
    await vi.advanceTimersByTimeAsync(1);
    await restarted;
    expect(fakeBridge.callsOf("plugin:process|restart")).toHaveLength(1);
  });
});
