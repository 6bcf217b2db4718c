import { act, render } from "@testing-library/react";
import { useState } from "react";
import { toast } from "sonner";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { deferred, fakeBridge } from "../../testing/fakeBridge";
import { usePostUpdateNotice } from "./postUpdateNotice";

vi.mock("../invoke", async () => ({
  invoke: (await import("../../testing/fakeBridge")).fakeBridge.invoke,
}));

/** Holds `lastSeenVersion` as the settings store would, re-running on change. */
function Harness({ initial, onStore }: { initial: string | null; onStore: (v: string) => void }) {
  const [lastSeen, setLastSeen] = useState(initial);
  usePostUpdateNotice(lastSeen, (version) => {
    onStore(version);
    setLastSeen(version);
  });
  return null;
}

let success: ReturnType<typeof vi.spyOn>;
afterEach(() => vi.restoreAllMocks());
beforeEach(() => {
  fakeBridge.reset();
  success = vi.spyOn(toast, "success").mockImplementation(() => 1);
  fakeBridge.on("plugin:opener|open_url", () => null);
});

async function start(initial: string | null) {
  const onStore = vi.fn();
  render(<Harness initial={initial} onStore={onStore} />);
  await act(async () => {});
  return onStore;
}

describe("post-update notice", () => {
  it("at the first start stores the running version and shows nothing", async () => {
    fakeBridge.on("plugin:app|version", () => "0.1.3");
    const onStore = await start(null);
    expect(success).not.toHaveBeenCalled();
    expect(onStore.mock.calls).toEqual([["0.1.3"]]);
  });

  it.each([
    ["newer", "0.1.3", "0.2.0"],
    ["older", "0.3.0", "0.2.0"],
  ])("after a change to a %s version shows the notice once", async (_, before, running) => {
    fakeBridge.on("plugin:app|version", () => running);
    const onStore = await start(before);
    expect(success).toHaveBeenCalledTimes(1);
    const [title, options] = success.mock.calls[0] as [string, Record<string, unknown>];
    expect(title).toBe(`Updated to v${running}`);
    expect(options).toMatchObject({
      description: "See what's new in this release.",
      duration: 6000,
    });
    expect(onStore.mock.calls).toEqual([[running]]);

    const action = options.action as { label: string; onClick: () => void };
    expect(action.label).toBe("View changelog");
    action.onClick();
    expect(fakeBridge.callsOf("plugin:opener|open_url")[0]?.args).toEqual({
      url: `https://vellarion.app/changelog/v${running}`,
    });
  });

  it("does nothing when the version is the one seen", async () => {
    fakeBridge.on("plugin:app|version", () => "0.2.0");
    const onStore = await start("0.2.0");
    expect(success).not.toHaveBeenCalled();
    expect(onStore).not.toHaveBeenCalled();
  });

  it("shows and stores nothing when the version query fails", async () => {
    fakeBridge.on("plugin:app|version", () => {
      throw "Command plugin:app|version not allowed by ACL";
    });
    const onStore = await start("0.1.0");
    expect(success).not.toHaveBeenCalled();
    expect(onStore).not.toHaveBeenCalled();
  });

  it("drops a version that arrives after unmount", async () => {
    const reply = deferred<string>();
    fakeBridge.on("plugin:app|version", () => reply.promise);
    const onStore = vi.fn();
    const { unmount } = render(<Harness initial="0.1.0" onStore={onStore} />);
    unmount();
    await act(async () => reply.resolve("0.2.0"));
    expect(success).not.toHaveBeenCalled();
    expect(onStore).not.toHaveBeenCalled();
  });
});
