import { afterAll, beforeAll, beforeEach, describe, expect, it, vi } from "vitest";
import {
  APP_ORIGIN,
  startFalService,
  type FakeFalService,
} from "../../../tests/e2e/fakes/falService.mjs";

// The page's world around the runner: the fake Fal service on loopback, the
// media server and the file plugin over files kept here.
const world = vi.hoisted(() => ({
  queueBase: "",
  storageBase: "",
  files: new Map<string, Uint8Array>(),
  fileReads: [] as string[],
  mediaRequests: [] as { path: string; method: string; range: string | null }[],
  /** Files removed right after the media server told their size. */
  goneAfterSizing: new Set<string>(),
  folders: new Set<string>(),
  mediaServerDown: false,
}));
const MEDIA_PORT = 45999;

vi.mock("../../app/serviceAddresses", () => ({
  get falQueueBase() {
    return world.queueBase;
  },
  get falStorageBase() {
    return world.storageBase;
  },
  falRegistryBase: "",
}));
vi.mock("../../app/invoke", () => ({
  invoke: vi.fn(async (cmd: string, args: { path?: string }) => {
    if (cmd === "plugin:fs|read_file") {
      const path = args.path ?? "";
      // Its scope is Documents: nothing outside it is opened.
      if (!path.startsWith("/home/me/Documents/")) throw `forbidden path: ${path}`;
      world.fileReads.push(path);
      const failure = (reason: string) =>
        `failed to open file at path: ${path} with error: ${reason}`;
      if (world.folders.has(path)) throw failure("Is a directory");
      const bytes = world.files.get(path);
      if (!bytes) throw failure("No such file or directory");
      return bytes.slice();
    }
    if (cmd === "get_media_server_port") return MEDIA_PORT;
    if (cmd === "plugin:credentials|get") return null;
    throw `Command ${cmd} not found`;
  }),
}));

import { useSettingsStore } from "../../app/settingsStore";
import {
  ensureFalConfigured,
  falClient,
  falEndpointOf,
  falFollow,
  falSubscribe,
  falUploadCache,
  falUploadFile,
} from "./FalRunner";
import { FalRunStopped } from "./falHttpError";
import { FAL_KEY_NOT_CONFIGURED, jobGoneMessage } from "./falTexts";
import {
  fileNotFoundMessage,
  mayUploadValue,
  mediaServerNotAnsweringMessage,
  notUnderDocumentsMessage,
} from "./localFile";

const DOCUMENTS = "/home/me/Documents";
const VELLARION = `${DOCUMENTS}/Vellarion`;

/** The media server: files of `world.files` under Documents, whole or by range. */
function mediaServer(url: URL, init: RequestInit | undefined): Response {
  const path = decodeURIComponent(url.pathname.slice(1));
  const range = new Headers(init?.headers).get("Range");
  world.mediaRequests.push({ path, method: init?.method ?? "GET", range });
  if (world.mediaServerDown) throw new TypeError("Could not connect to the server.");
  const bytes = world.files.get(path);
  if (!bytes || !path.startsWith(`${DOCUMENTS}/`)) {
    // Its refusals carry no cross-origin grant: the page sees a failed load,
    // unless it asked for no grant (an opaque reply).
    if (init?.mode === "no-cors") return new Response(null);
    throw new TypeError("Load failed");
  }
  if (init?.method === "HEAD") {
    if (world.goneAfterSizing.has(path)) world.files.delete(path);
    return new Response(null, { headers: { "Content-Length": String(bytes.length) } });
  }
  const [, from, to] = /bytes=(\d+)-(\d+)/.exec(range ?? "") ?? [];
  if (from === undefined) return new Response(bytes.slice());
  return new Response(bytes.slice(Number(from), Number(to) + 1), { status: 206 });
}

function sameBytes(a: Uint8Array, b: Uint8Array): boolean {
  if (a.length !== b.length) return false;
  for (let i = 0; i < a.length; i++) if (a[i] !== b[i]) return false;
  return true;
}

let fake: FakeFalService;
const nodeFetch = globalThis.fetch;

beforeAll(async () => {
  fake = await startFalService({ port: 0 });
  world.queueBase = fake.queueBase;
  world.storageBase = fake.storageBase;
  // What the web view adds to each cross-origin request: the page's Origin.
  vi.stubGlobal("fetch", (input: RequestInfo | URL, init?: RequestInit) => {
    const url = new URL(String(input));
    if (url.port === String(MEDIA_PORT))
      return Promise.resolve().then(() => mediaServer(url, init));
    const headers = new Headers(init?.headers);
    headers.set("Origin", APP_ORIGIN);
    return nodeFetch(input, { ...init, headers });
  });
});
afterAll(async () => {
  vi.unstubAllGlobals();
  await fake.close();
});
beforeEach(() => {
  fake.reset();
  falUploadCache.clear();
  world.files.clear();
  world.fileReads.length = 0;
  world.mediaRequests.length = 0;
  world.goneAfterSizing.clear();
  world.folders.clear();
  world.mediaServerDown = false;
  useSettingsStore.setState({ falApiKey: "key-1" });
});

describe("the runner's client", () => {
  it("is not there before the key is first needed, and follows a changed key", async () => {
    vi.resetModules();
    const fresh = await import("./FalRunner");
    const settings = await import("../../app/settingsStore");
    expect(() => fresh.falClient()).toThrow("Fal client not initialized");
    settings.useSettingsStore.setState({ falApiKey: "key-1" });
    expect(fresh.ensureFalConfigured()).toBe("key-1");
    const first = fresh.falClient();
    fresh.ensureFalConfigured();
    expect(fresh.falClient()).toBe(first);
    settings.useSettingsStore.setState({ falApiKey: "key-2" });
    fresh.ensureFalConfigured();
    expect(fresh.falClient().key).toBe("key-2");
  });

  it("refuses to run or upload a local file without a key", async () => {
    useSettingsStore.setState({ falApiKey: "" });
    expect(() => ensureFalConfigured()).toThrow(FAL_KEY_NOT_CONFIGURED);
    await expect(falSubscribe("fal-ai/flux/dev", {})).rejects.toThrow(FAL_KEY_NOT_CONFIGURED);
    await expect(falUploadFile(`${VELLARION}/Uploads/a.png`)).rejects.toThrow(
      FAL_KEY_NOT_CONFIGURED,
    );
    expect(fake.log).toHaveLength(0);
  });
});

describe("falSubscribe against the fake service", () => {
  it("runs a job through its polls to its result, with the key on every request", async () => {
    fake.nextJob({ polls: ["IN_QUEUE", "IN_PROGRESS"] });
    const statuses: string[] = [];
    const result = await falSubscribe(
      "fal-ai/flux/dev",
      { prompt: "a fox" },
      {
        onQueueUpdate: (s) => statuses.push(String(s.status)),
      },
    );
    expect(statuses).toEqual(["IN_QUEUE", "IN_PROGRESS", "COMPLETED"]);
    expect(result.requestId).toMatch(/^req-/);
    expect(result.data).toMatchObject({
      images: [{ url: expect.stringContaining("/files/out/") }],
    });
    expect(fake.violations).toEqual([]);
    expect(fake.log.every((e) => e.headers.authorization === "Key key-1")).toBe(true);
    expect(fake.requests("submit")[0]?.headers["x-fal-queue-priority"]).toBe("normal");
  });

  it("rewrites a 422 with a detail list into its lines", async () => {
    fake.nextJob({});
    fake.replyNext("result", {
      status: 422,
      json: { detail: [{ loc: ["body", "prompt"], msg: "Prompt too long", type: "value_error" }] },
    });
    await expect(falSubscribe("fal-ai/flux/dev", { prompt: "x" })).rejects.toThrow(
      /^prompt: Prompt too long$/,
    );
  });

  it("passes a failure that is already one line on unchanged", async () => {
    fake.replyNext("submit", { status: 403, json: { message: "Not enough credits" } });
    const error = await falSubscribe("fal-ai/flux/dev", {}).catch((e: unknown) => e);
    expect(error).toMatchObject({
      name: "FalHttpError",
      status: 403,
      message: "Not enough credits",
    });
  });

  it("stops a job whose status never comes back when the run is stopped", async () => {
    fake.replyNext("status", { hang: true });
    const controller = new AbortController();
    const running = falSubscribe("fal-ai/flux/dev", {}, { signal: controller.signal });
    await vi.waitFor(() => expect(fake.requests("status")).toHaveLength(1));
    controller.abort();
    await expect(running).rejects.toBeInstanceOf(FalRunStopped);
    expect(fake.requests("result")).toHaveLength(0);
  });
});

describe("falFollow: a job submitted by an earlier page, followed again by its request id", () => {
  // Submits a held job as a page would, and gives its request id once the
  // queue has accepted it; that page is then gone (its polling stopped).
  async function jobOfAnEarlierPage(endpoint: string): Promise<string> {
    fake.nextJob({ polls: ["IN_QUEUE"], held: true });
    const earlier = new AbortController();
    let accepted = "";
    const run = falSubscribe(
      endpoint,
      { prompt: "a fox" },
      { signal: earlier.signal, onSubmitted: (id) => (accepted = id) },
    ).catch(() => undefined);
    await vi.waitFor(() => expect(fake.requests("status").length).toBeGreaterThan(0));
    earlier.abort();
    await run;
    return accepted;
  }

  it("polls it to its end and gives its result, with no second submit", async () => {
    const endpoint = "fal-ai/kling-video/o3/standard/text-to-video";
    const requestId = await jobOfAnEarlierPage(endpoint);
    expect(requestId).toBe(fake.jobIds()[0]);
    const statuses: string[] = [];
    const following = falFollow(endpoint, requestId, {
      onQueueUpdate: (s) => statuses.push(String(s.status)),
    });
    await vi.waitFor(() => expect(statuses).toContain("IN_PROGRESS"));
    fake.releaseJob(requestId);
    const result = await following;
    expect(result.requestId).toBe(requestId);
    expect(result.data).toMatchObject({ images: [{ url: expect.stringContaining(requestId) }] });
    expect(statuses.at(-1)).toBe("COMPLETED");
    expect(fake.requests("submit")).toHaveLength(1);
    expect(
      fake.requests("status").every((e) => e.path.startsWith("/queue/fal-ai/kling-video/")),
    ).toBe(true);
    expect(fake.violations).toEqual([]);
  });

  it("says so when the queue no longer has the job (expired): 404 on its status or on its result", async () => {
    const requestId = await jobOfAnEarlierPage("fal-ai/flux/dev");
    fake.forgetJob(requestId);
    await expect(falFollow("fal-ai/flux/dev", requestId)).rejects.toThrow(
      jobGoneMessage(requestId),
    );
    fake.nextJob({});
    const done = await falSubscribe("fal-ai/flux/dev", {});
    fake.replyNext("result", { status: 404, json: { detail: "Request not found" } });
    await expect(falFollow("fal-ai/flux/dev", done.requestId)).rejects.toThrow(
      jobGoneMessage(done.requestId),
    );
  });

  it("rewrites another failure as a run does, and needs the key", async () => {
    const requestId = await jobOfAnEarlierPage("fal-ai/flux/dev");
    fake.replyNext("status", {
      status: 422,
      json: { detail: [{ loc: ["body", "prompt"], msg: "Prompt too long" }] },
    });
    await expect(falFollow("fal-ai/flux/dev", requestId)).rejects.toThrow(
      /^prompt: Prompt too long$/,
    );
    useSettingsStore.setState({ falApiKey: null });
    const sent = fake.log.length;
    await expect(falFollow("fal-ai/flux/dev", requestId)).rejects.toThrow(FAL_KEY_NOT_CONFIGURED);
    expect(fake.log).toHaveLength(sent);
  });
});

describe("falUploadFile", () => {
  it("hands back a web address unchanged, without a key or a request", async () => {
    useSettingsStore.setState({ falApiKey: null });
    expect(await falUploadFile("https://cdn.example/x.png")).toBe("https://cdn.example/x.png");
    expect(fake.log).toHaveLength(0);
  });

  it("uploads a local file once under its media type and answers later calls from the cache", async () => {
    const path = `${VELLARION}/Outputs/2024-05-01/shot.PNG`;
    world.files.set(path, new Uint8Array([137, 80, 78, 71]));
    const url = await falUploadFile(path);
    expect(await falUploadFile(path)).toBe(url);
    expect(world.fileReads).toEqual([path]);
    expect(fake.requests("initiate")).toHaveLength(1);
    const init = fake.requests("initiate")[0];
    expect(JSON.parse(new TextDecoder().decode(init?.body))).toEqual({
      content_type: "image/png",
      file_name: "shot.PNG",
    });
    const put = fake.requests("upload")[0];
    expect(put?.headers["content-type"]).toBe("image/png");
    expect(put?.headers.authorization).toBeUndefined();
    // The URL serves what was uploaded.
    const served = await nodeFetch(url);
    expect(new Uint8Array(await served.arrayBuffer())).toEqual(new Uint8Array([137, 80, 78, 71]));
    expect(fake.violations).toEqual([]);
  });

  it("refuses a file outside Documents without reading it", async () => {
    const path = "/home/me/private/notes.txt";
    world.files.set(path, new Uint8Array([1]));
    await expect(falUploadFile(path)).rejects.toThrow(notUnderDocumentsMessage(path));
    expect(world.fileReads).toEqual([]);
    expect(fake.log).toHaveLength(0);
    expect(falUploadCache.size).toBe(0);
  });

  it.each([
    ["a file outside Documents", "/home/me/private/notes.txt", notUnderDocumentsMessage],
    [
      "a saved output deleted since",
      `${VELLARION}/Outputs/2024-05-01/gone.png`,
      fileNotFoundMessage,
    ],
    [
      "a folder under Documents",
      `${VELLARION}/Outputs`,
      (p: string) => `failed to open file at path: ${p} with error: Is a directory`,
    ],
    [
      "a file while the media server is not answering",
      `${VELLARION}/Uploads/a.png`,
      mediaServerNotAnsweringMessage,
    ],
  ])("%s is refused, saying so, before anything goes to storage", async (_case, path, message) => {
    world.files.set("/home/me/private/notes.txt", new Uint8Array([1]));
    world.files.set(`${VELLARION}/Uploads/a.png`, new Uint8Array([1]));
    world.folders.add(`${VELLARION}/Outputs`);
    world.mediaServerDown = message === mediaServerNotAnsweringMessage;
    await expect(falUploadFile(path)).rejects.toThrow(message(path));
    expect(fake.log).toHaveLength(0);
    expect(falUploadCache.size).toBe(0);
  });

  const vanishing = `${VELLARION}/Uploads/vanishing.mp4`;
  it.each([
    [
      "in one piece",
      4,
      `failed to open file at path: ${vanishing} with error: No such file or directory`,
    ],
    ["in parts", 90 * 1024 * 1024 + 1, "Could not read the file in parts: TypeError: Load failed"],
  ])("a file that cannot be read %s begins no upload at storage", async (_form, size, message) => {
    world.files.set(vanishing, new Uint8Array(size));
    world.goneAfterSizing.add(vanishing);
    await expect(falUploadFile(vanishing)).rejects.toThrow(message);
    expect(world.mediaRequests[0]?.method).toBe("HEAD");
    expect(fake.log).toEqual([]);
  });

  it("sends a large file in parts read by range, never whole", async () => {
    const path = `${VELLARION}/Uploads/long.mp4`;
    const bytes = new Uint8Array(90 * 1024 * 1024 + 5);
    for (let i = 0; i < bytes.length; i += 4096) bytes[i] = i % 251;
    world.files.set(path, bytes);
    fake.replyNext("part:3", { status: 500, text: "busy" });
    const url = await falUploadFile(path);
    expect(world.fileReads).toEqual([]);
    const ranges = world.mediaRequests.filter((r) => r.range).map((r) => r.range);
    expect(ranges).toHaveLength(10);
    expect(ranges[9]).toBe(`bytes=${9 * 10 * 1024 * 1024}-${bytes.length - 1}`);
    expect(fake.requests("part")).toHaveLength(11);
    const stored = [...fake.files.values()][0];
    expect(stored?.contentType).toBe("video/mp4");
    expect(sameBytes(stored?.bytes ?? new Uint8Array(), bytes)).toBe(true);
    expect(url).toMatch(/\/files\/.+\/long\.mp4$/);
  }, 30_000);

  it("leaves the cache as it was when an upload fails", async () => {
    const path = `${VELLARION}/Uploads/a.webp`;
    world.files.set(path, new Uint8Array([1, 2]));
    fake.replyNext("initiate", { status: 401, json: { detail: "Invalid key" } });
    await expect(falUploadFile(path)).rejects.toThrow("Invalid key");
    expect(falUploadCache.has(path)).toBe(false);
  });
});

describe("what may go to Fal", () => {
  it("never sends a Replicate model to the Fal queue", () => {
    expect(falEndpointOf({ provider: "fal", id: "fal-ai/flux/dev" })).toBe("fal-ai/flux/dev");
    expect(() => falEndpointOf({ provider: "replicate", id: "stability-ai/sdxl" })).toThrow(
      "stability-ai/sdxl is a Replicate model; it cannot run on Fal",
    );
    expect(() => falEndpointOf({ owner: "meta", name: "musicgen", version: "v" })).toThrow(
      /Replicate/,
    );
  });

  it.each<[string | null, string, boolean]>([
    ["TextNode", "https://cdn/x.png", true],
    ["TextNode", `${VELLARION}/Uploads/a.png`, false],
    ["ImageNode", `${VELLARION}/Outputs/a.png`, true],
    ["MediaUploadNode", `${VELLARION}/Uploads/v.mp4`, true],
    ["VideoNode", "relative/path.mp4", false],
    [null, `${VELLARION}/Uploads/a.png`, false],
  ])("from a %s, %s may be uploaded: %s", (kind, value, allowed) => {
    expect(mayUploadValue(kind, value)).toBe(allowed);
  });
});
