import { afterEach, describe, expect, it } from "vitest";
import { Channel } from "./channel";

// What the shell runs in the page for each message.
function deliver(id: number, message: unknown) {
  new Function(`void window.__vellarionChannels?.[${id}]?.(${JSON.stringify(message)});`)();
}

describe("Channel", () => {
  afterEach(() => {
    delete window.__vellarionChannels;
  });

  it("travels in a command's arguments as its id", () => {
    const channel = new Channel();
    expect(JSON.parse(JSON.stringify({ id: 3, onEvent: channel }))).toEqual({
      id: 3,
      onEvent: channel.id,
    });
  });

  it("hands the shell's messages to its current handler, in order, and only its own", () => {
    const received: unknown[] = [];
    const other: unknown[] = [];
    const channel = new Channel<{ event: string }>();
    new Channel((message) => other.push(message));
    channel.onmessage = (message) => received.push(message.event);

    deliver(channel.id, { event: "Started", data: {} });
    deliver(channel.id, { event: "Progress", data: { chunkLength: 400 } });
    deliver(channel.id, { event: "Finished" });

    expect(received).toEqual(["Started", "Progress", "Finished"]);
    expect(other).toEqual([]);
  });

  it("gives every channel its own id and drops messages once closed", () => {
    const received: unknown[] = [];
    const first = new Channel((message) => received.push(message));
    const second = new Channel();
    expect(second.id).not.toBe(first.id);

    first.close();
    deliver(first.id, "late");
    deliver(12345, "nobody listens");
    expect(received).toEqual([]);
  });
});
