import { afterEach, describe, expect, it, vi } from "vitest";
import { getMediaServerPort } from "./commands";
import { invoke } from "./invoke";

type FetchArgs = [input: string, init: RequestInit];

function replyWith(reply: Response | Error) {
  const fetchMock = vi.fn(async (..._args: FetchArgs) => {
    if (reply instanceof Error) throw reply;
    return reply;
  });
  vi.stubGlobal("fetch", fetchMock);
  return fetchMock;
}

function reply(status: number, type: string, body: BodyInit | null) {
  return new Response(body, { status, headers: { "Content-Type": type } });
}

afterEach(() => {
  vi.unstubAllGlobals();
});

describe("invoke request", () => {
  it.each([
    ["get_media_server_port", undefined, "/ipc/get_media_server_port", "{}"],
    ["plugin:app|version", {}, "/ipc/plugin%3Aapp%7Cversion", "{}"],
    [
      "plugin:fs|read_file",
      { path: "/home/u/Documents/Vellarion/a b#?.png", options: { baseDir: null } },
      "/ipc/plugin%3Afs%7Cread_file",
      '{"path":"/home/u/Documents/Vellarion/a b#?.png","options":{"baseDir":null}}',
    ],
  ])("%s posts its arguments as JSON to its own path", async (cmd, args, url, body) => {
    const fetchMock = replyWith(reply(200, "application/json", "null"));
    await invoke(cmd, args);
    expect(fetchMock).toHaveBeenCalledTimes(1);
    const [input, init] = fetchMock.mock.calls[0]!;
    expect(input).toBe(url);
    expect(init.method).toBe("POST");
    expect(new Headers(init.headers).get("Content-Type")).toBe("application/json");
    expect(init.body).toBe(body);
  });
});

describe("invoke reply", () => {
  it.each([
    [
      "a record",
      "application/json",
      '{"a":[1,"x"],"b":{"c":true}}',
      { a: [1, "x"], b: { c: true } },
    ],
    ["a plain number", "application/json; charset=utf-8", "8123", 8123],
    ["a string", "application/json", '"0.1.3"', "0.1.3"],
    ["an empty body as null", "application/json", "", null],
  ])("resolves with %s", async (_name, type, body, expected) => {
    replyWith(reply(200, type, body));
    await expect(invoke("cmd")).resolves.toEqual(expected);
  });

  it("resolves with the bytes of a binary reply", async () => {
    const bytes = new Uint8Array([0, 255, 1, 128, 0x5b, 0x5d]);
    replyWith(reply(200, "application/octet-stream", bytes));
    const result = await invoke<Uint8Array>("plugin:fs|read_file", { path: "/x" });
    expect(result).toBeInstanceOf(Uint8Array);
    expect(Array.from(result)).toEqual([0, 255, 1, 128, 0x5b, 0x5d]);
  });

  // A large reply reaches the page in many small pieces, cut anywhere, a
  // character of several bytes included.
  function inPieces(bytes: Uint8Array, sizes: number[]) {
    const pieces: Uint8Array[] = [];
    for (let at = 0, i = 0; at < bytes.length; i++) {
      const size = sizes[i % sizes.length]!;
      pieces.push(bytes.slice(at, at + size));
      at += size;
    }
    return new ReadableStream<Uint8Array>({
      pull(controller) {
        const piece = pieces.shift();
        if (piece) controller.enqueue(piece);
        else controller.close();
      },
    });
  }

  it("resolves with the record of a JSON reply that arrives in pieces cut through characters", async () => {
    const record = {
      name: "h\u00e9 \u{1F600} \u4e16\u754c",
      nodes: Array.from({ length: 2000 }, (_, i) => ({
        id: `n-${i}`,
        label: "\u00e9\u{1F600}".repeat(i % 5),
      })),
    };
    const text = JSON.stringify(record);
    for (const sizes of [[1], [3, 1, 2], [8192], [5000, 7, 64]]) {
      replyWith(reply(200, "application/json", inPieces(new TextEncoder().encode(text), sizes)));
      await expect(invoke("load_projects")).resolves.toEqual(record);
    }
  });

  it("resolves with the bytes of a binary reply that arrives in pieces", async () => {
    const bytes = Uint8Array.from({ length: 100_003 }, (_, i) => (i * 31) % 256);
    for (const sizes of [[1, 2, 3], [8192], [100_003]]) {
      replyWith(reply(200, "application/octet-stream", inPieces(bytes, sizes)));
      const result = await invoke<Uint8Array>("plugin:fs|read_file", { path: "/x" });
      expect(result).toBeInstanceOf(Uint8Array);
      expect(result).toEqual(bytes);
    }
  });

  it.each([
    [
      400,
      "text/plain",
      "invalid args `req` for command `save_generation_result`: missing field `output_url`",
    ],
    [403, "text/plain; charset=utf-8", "plugin:fs|read_file not allowed on path «/etc/passwd»"],
    [500, "application/json", '{"looks":"like json"}'],
    [404, "text/plain", ""],
  ])("rejects a %i reply with exactly its body text", async (status, type, body) => {
    replyWith(reply(status, type, body));
    const error = await invoke("cmd").then(
      () => "resolved",
      (err: unknown) => err,
    );
    expect(error).toBe(body);
  });

  it("rejects with a string when the request itself fails", async () => {
    replyWith(new TypeError("Load failed"));
    await expect(invoke("cmd")).rejects.toBe("TypeError: Load failed");
  });

  it.each([
    ["a JSON reply that does not parse", "application/json", "{oops"],
    ["a reply of an unknown type", "text/html", "<p>hi</p>"],
  ])("rejects %s with a string", async (_name, type, body) => {
    replyWith(reply(200, type, body));
    const error = await invoke("cmd").catch((err: unknown) => err);
    expect(typeof error).toBe("string");
  });
});

describe("getMediaServerPort", () => {
  it("asks the backend with an empty argument object and gives the port as a number", async () => {
    const fetchMock = replyWith(reply(200, "application/json", "41237"));
    await expect(getMediaServerPort()).resolves.toBe(41237);
    const [input, init] = fetchMock.mock.calls[0]!;
    expect(input).toBe("/ipc/get_media_server_port");
    expect(init.body).toBe("{}");
  });

  it("passes the backend's error text through unchanged", async () => {
    replyWith(reply(500, "text/plain", "media server not started"));
    await expect(getMediaServerPort()).rejects.toBe("media server not started");
  });
});
