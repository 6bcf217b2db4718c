import { afterEach, expect, it, vi } from "vitest";
import { mediaUploadCopyFromPath, saveGenerationResult } from "./commands";

afterEach(() => vi.unstubAllGlobals());

function bridgeReplies(status: number, type: string, body: string) {
  const fetchMock = vi.fn(
    async (_input: string, _init: RequestInit) =>
      new Response(body, { status, headers: { "Content-Type": type } }),
  );
  vi.stubGlobal("fetch", fetchMock);
  return fetchMock;
}

const copyRequest = {
  node_id: "mediaUpload-1",
  source_path: "/home/u/a b.png",
  file_name: "a b.png",
};
const saveRequest = {
  output_url: "https://fal.media/x.png",
  metadata: {
    prompt: "a cat",
    model_id: "fal-ai/flux",
    workflow_snapshot: "{}",
    media_type: "image",
  },
};

it.each([
  {
    call: () => mediaUploadCopyFromPath(copyRequest),
    path: "/ipc/media_upload_copy_from_path",
    body: { req: copyRequest },
    reply: { absolute_path: "/home/u/Documents/Vellarion/Uploads/x.png" },
  },
  {
    call: () => saveGenerationResult(saveRequest),
    path: "/ipc/save_generation_result",
    body: { req: saveRequest },
    reply: { generation_id: "6f1c", file_path: "/o/x.png", file_name: "x.png" },
  },
])(
  "$path sends its record as req and hands back the reply",
  async ({ call, path, body, reply }) => {
    const fetchMock = bridgeReplies(200, "application/json", JSON.stringify(reply));
    await expect(call()).resolves.toEqual(reply);
    const [input, init] = fetchMock.mock.calls[0]!;
    expect(input).toBe(path);
    expect(JSON.parse(String(init.body))).toEqual(body);
  },
);

it.each([() => mediaUploadCopyFromPath(copyRequest), () => saveGenerationResult(saveRequest)])(
  "passes the backend's error text through unchanged",
  async (call) => {
    bridgeReplies(400, "text/plain; charset=utf-8", "Upload file not found");
    await expect(call()).rejects.toBe("Upload file not found");
  },
);
