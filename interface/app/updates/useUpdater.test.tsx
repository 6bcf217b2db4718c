import { act, renderHook } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { InvokeArgs } from "../invoke";
import { deferred, fakeBridge, sendToChannel } from "../../testing/fakeBridge";
import type { DownloadEvent } from "./updateTypes";
import { updateCheckIntervalMs, useUpdater } from "./useUpdater";

vi.mock("../invoke", async () => ({
  invoke: (await import("../../testing/fakeBridge")).fakeBridge.invoke,
}));

const release = {
  version: "0.2.0",
  currentVersion: "0.1.3",
  date: "2026-12-01",
  body: "Notes",
  id: 7,
};

function send(args: InvokeArgs, event: DownloadEvent) {
  sendToChannel(args.onEvent, event);
}

/** Holds the install open so the test can feed its events one by one. */
function holdInstall() {
  const reply = deferred<null>();
  let installArgs: InvokeArgs | undefined;
  fakeBridge.on("plugin:updater|download_and_install", (args) => {
    installArgs = args;
    return reply.promise;
  });
  return {
    reply,
    emit: (event: DownloadEvent) => act(() => send(installArgs!, event)),
  };
}

async function mountWithUpdate() {
  fakeBridge.on("plugin:updater|check", () => release);
  fakeBridge.on("plugin:process|restart", () => null);
  const hook = renderHook(() => useUpdater());
  await act(async () => {});
  expect(hook.result.current.status).toBe("available");
  return hook;
}

beforeEach(() => fakeBridge.reset());
afterEach(() => vi.useRealTimers());

describe("check", () => {
  it("holds what the check finds, drops it on none, keeps it on a failure", async () => {
    const { result } = await mountWithUpdate();
    expect(result.current.update).toEqual(release);
    expect(result.current.isUpdateAvailable).toBe(true);

    fakeBridge.on("plugin:updater|check", () => {
      throw "network down";
    });
    await act(() => result.current.checkForUpdates());
    expect(result.current.status).toBe("error");
    expect(result.current.update).toEqual(release);
    expect(result.current.isUpdateAvailable).toBe(true);

    fakeBridge.on("plugin:updater|check", () => null);
    await act(() => result.current.checkForUpdates());
    expect(result.current.status).toBe("idle");
    expect(result.current.update).toBeNull();
    expect(result.current.isUpdateAvailable).toBe(false);
  });

  it("shows checking while the shell is asked", async () => {
    const reply = deferred<null>();
    fakeBridge.on("plugin:updater|check", () => reply.promise);
    const { result } = renderHook(() => useUpdater());
    expect(result.current.status).toBe("checking");
    await act(async () => reply.resolve(null));
    expect(result.current.status).toBe("idle");
  });

  it("checks at mount and every 12 hours until unmounted", async () => {
    vi.useFakeTimers();
    fakeBridge.on("plugin:updater|check", () => null);
    const { unmount } = renderHook(() => useUpdater());
    expect(fakeBridge.callsOf("plugin:updater|check")).toHaveLength(1);
    await act(() => vi.advanceTimersByTimeAsync(updateCheckIntervalMs - 1));
    expect(fakeBridge.callsOf("plugin:updater|check")).toHaveLength(1);
    await act(() => vi.advanceTimersByTimeAsync(1));
    expect(fakeBridge.callsOf("plugin:updater|check")).toHaveLength(2);
    unmount();
    await vi.advanceTimersByTimeAsync(updateCheckIntervalMs * 2);
    expect(fakeBridge.callsOf("plugin:updater|check")).toHaveLength(2);
  });
});

describe("install", () => {
  it.each([
    {
      name: "known size, capped at 100",
      events: [
        { event: "Started", data: { contentLength: 1000 } },
        { event: "Progress", data: { chunkLength: 400 } },
        { event: "Progress", data: { chunkLength: 400 } },
        { event: "Progress", data: { chunkLength: 400 } },
        { event: "Finished" },
      ],
      percents: [0, 40, 80, 100, 100],
      totals: [1000, 1000, 1000, 1000, 1000],
    },
    {
      name: "unknown size",
      events: [
        { event: "Started", data: {} },
        { event: "Progress", data: { chunkLength: 400 } },
        { event: "Progress", data: { chunkLength: 400 } },
        { event: "Finished" },
      ],
      percents: [0, undefined, undefined, 100],
      totals: [undefined, undefined, undefined, undefined],
    },
    {
      name: "finished with no progress before",
      events: [{ event: "Finished" }],
      percents: [100],
      totals: [undefined],
    },
  ] as {
    name: string;
    events: DownloadEvent[];
    percents: (number | undefined)[];
    totals: (number | undefined)[];
  }[])("reports progress: $name", async ({ events, percents, totals }) => {
    const { result } = await mountWithUpdate();
    const install = holdInstall();
    act(() => void result.current.installUpdate());
    expect(result.current.status).toBe("downloading");
    expect(result.current.progress).toEqual({ downloaded: 0, percent: 0 });
    expect(fakeBridge.callsOf("plugin:updater|download_and_install")[0]?.args.id).toBe(7);

    const seen: { percent?: number; total?: number }[] = [];
    for (const event of events) {
      install.emit(event);
      const { percent, total } = result.current.progress!;
      seen.push({ percent, total });
    }
    expect(seen.map((p) => p.percent)).toEqual(percents);
    expect(seen.map((p) => p.total)).toEqual(totals);
    // The bar reads 0 while the size is unknown.
    expect(result.current.status).toBe("downloading");
  });

  it("restarts after a successful install and stays downloading", async () => {
    const { result } = await mountWithUpdate();
    const install = holdInstall();
    act(() => void result.current.installUpdate());
    expect(fakeBridge.callsOf("plugin:process|restart")).toHaveLength(0);
    await act(async () => install.reply.resolve(null));
    const channelId = fakeBridge.callsOf("plugin:updater|download_and_install")[0]?.args.onEvent;
    expect(window.__vellarionChannels?.[channelId as number]).toBeUndefined();
    const order = fakeBridge.calls.map((call) => call.cmd);
    expect(order.slice(-2)).toEqual([
      "plugin:updater|download_and_install",
      "plugin:process|restart",
    ]);
    expect(result.current.status).toBe("downloading");
  });

  it.each([
    ["the install", "plugin:updater|download_and_install"],
    ["the restart", "plugin:process|restart"],
  ])("a failure of %s sets error and the install can start again from 0", async (_, failing) => {
    const { result } = await mountWithUpdate();
    fakeBridge.on("plugin:updater|download_and_install", (args) => {
      send(args, { event: "Started", data: { contentLength: 10 } });
      send(args, { event: "Progress", data: { chunkLength: 5 } });
      return null;
    });
    fakeBridge.on(failing, () => {
      throw "signature mismatch";
    });
    await act(() => result.current.installUpdate());
    expect(result.current.status).toBe("error");
    expect(result.current.update).toEqual(release);

    const install = holdInstall();
    act(() => void result.current.installUpdate());
    expect(result.current.status).toBe("downloading");
    expect(result.current.progress).toEqual({ downloaded: 0, percent: 0 });
    install.emit({ event: "Started", data: { contentLength: 10 } });
    install.emit({ event: "Progress", data: { chunkLength: 2 } });
    expect(result.current.progress).toEqual({ downloaded: 2, total: 10, percent: 20 });
  });

  it("does nothing without a held update", async () => {
    fakeBridge.on("plugin:updater|check", () => null);
    const { result } = renderHook(() => useUpdater());
    await act(async () => {});
    await act(() => result.current.installUpdate());
    expect(fakeBridge.callsOf("plugin:updater|download_and_install")).toHaveLength(0);
    expect(result.current.status).toBe("idle");
  });

  it("keeps downloading through a scheduled check and a check already under way", async () => {
    vi.useFakeTimers();
    fakeBridge.on("plugin:updater|check", () => release);
    const { result } = renderHook(() => useUpdater());
    await act(() => vi.advanceTimersByTimeAsync(0));

    // A check is under way when the install starts, and answers during it.
    const lateCheck = deferred<null>();
    fakeBridge.on("plugin:updater|check", () => lateCheck.promise);
    act(() => void result.current.checkForUpdates());
    const install = holdInstall();
    act(() => void result.current.installUpdate());
    await act(async () => lateCheck.resolve(null));
    expect(result.current.status).toBe("downloading");
    expect(result.current.update).toEqual(release);

    const checksBefore = fakeBridge.callsOf("plugin:updater|check").length;
    await act(() => vi.advanceTimersByTimeAsync(updateCheckIntervalMs));
    expect(fakeBridge.callsOf("plugin:updater|check")).toHaveLength(checksBefore);
    expect(result.current.status).toBe("downloading");
    install.emit({ event: "Started", data: { contentLength: 100 } });
    expect(result.current.progress?.percent).toBe(0);
  });
});
