import { describe, expect, it } from "vitest";
import { FalHttpError } from "./falHttpError";
import { formatFalError } from "./formatFalError";

const promptMissing = { loc: ["body", "prompt"], msg: "field required", type: "missing" };

function nested(levels: number, inner: unknown): unknown {
  let value = inner;
  for (let i = 0; i < levels; i++) value = { error: value };
  return value;
}

describe("formatFalError", () => {
  it.each<[string, unknown, string]>([
    [
      "a 422 with one entry",
      new FalHttpError({
        message: "Unprocessable Entity",
        status: 422,
        body: { detail: [promptMissing] },
      }),
      "prompt: field required",
    ],
    [
      "two entries",
      {
        body: { detail: [promptMissing, { loc: ["body", "image_size", "width"], msg: "too big" }] },
      },
      "prompt: field required | image_size.width: too big",
    ],
    [
      "content policy without msg",
      { detail: [{ loc: ["body", "image_url"], type: "content_policy_violation" }] },
      "Content policy violation (image_url)",
    ],
    [
      "content policy without location",
      { detail: [{ loc: ["body"], msg: "flagged", type: "content_policy_violation" }] },
      "Content policy violation: flagged",
    ],
    [
      "type when there is no msg",
      { detail: [{ loc: ["seed"], type: "int_type" }] },
      "seed: int_type",
    ],
    ["msg without location", { detail: [{ loc: [0, "body"], msg: "bad" }] }, "bad"],
    ["members of loc that are not text", { detail: [{ loc: ["body", 3, "x"], msg: "m" }] }, "x: m"],
    [
      "entries without msg or type are skipped",
      { message: "Bad input", detail: [{ loc: ["body", "x"] }] },
      "Bad input",
    ],
    [
      "detail list inside JSON text in message",
      new Error(JSON.stringify({ detail: [promptMissing] })),
      "prompt: field required",
    ],
    ["detail list in data", { data: { detail: [promptMissing] } }, "prompt: field required"],
    [
      "detail list in response",
      { response: { detail: [promptMissing] } },
      "prompt: field required",
    ],
    [
      "detail list in cause",
      new Error("outer", { cause: { detail: [promptMissing] } }),
      "prompt: field required",
    ],
    [
      "detail list four levels down",
      nested(4, { detail: [promptMissing] }),
      "prompt: field required",
    ],
    [
      "detail list five levels down is not found",
      nested(5, { detail: [promptMissing] }),
      "Generation failed",
    ],
    [
      "detail list in JSON text in body",
      { body: JSON.stringify({ detail: [promptMissing] }) },
      "prompt: field required",
    ],
    ["a message", new Error("Boom"), "Boom"],
    ["a detail text", { message: "", detail: "Not enough credits" }, "Not enough credits"],
    ["a text", "disk full", "disk full"],
    ["an empty text", "", "Generation failed"],
    ["a number", 42, "Generation failed"],
    ["an object with nothing readable", { status: 500 }, "Generation failed"],
    ["null", null, "Generation failed"],
  ])("%s", (_name, failure, text) => {
    expect(formatFalError(failure)).toBe(text);
  });
});
