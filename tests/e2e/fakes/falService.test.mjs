// The fake Fal service on its own: its cross-origin rules, scripted jobs
// and served outputs, over loopback HTTP.
import assert from "node:assert/strict";
import { after, before, beforeEach, test } from "node:test";
import { APP_ORIGIN, TINY_PNG, startFalService } from "./falService.mjs";

let fake;
before(async () => {
  fake = await startFalService({ port: 0 });
});
after(() => fake.close());
beforeEach(() => fake.reset());

const page = (headers = {}) => ({ Origin: APP_ORIGIN, ...headers });

// Submits a job to fal-ai/flux/dev as the page does; gives the reply.
async function submitJob(input) {
  const res = await fetch(`${fake.queueBase}/fal-ai/flux/dev`, {
    method: "POST",
    headers: page({
      "Content-Type": "application/json",
      Authorization: "Key k",
    }),
    body: JSON.stringify(input),
  });
  return res.json();
}

test("answers the preflights a browser sends for the runner's requests", async () => {
  for (const [method, headers] of [
    ["POST", "authorization,content-type,accept,x-fal-queue-priority"],
    ["PUT", "content-type"],
  ]) {
    const res = await fetch(`${fake.queueBase}/fal-ai/flux/dev`, {
      method: "OPTIONS",
      headers: page({
        "Access-Control-Request-Method": method,
        "Access-Control-Request-Headers": headers,
      }),
    });
    assert.equal(res.status, 204);
    assert.equal(res.headers.get("access-control-allow-origin"), APP_ORIGIN);
    for (const name of headers.split(",")) {
      assert.ok(
        res.headers
          .get("access-control-allow-headers")
          .split(", ")
          .includes(name),
        name,
      );
    }
  }
  assert.deepEqual(fake.violations, []);
});

test("refuses what a browser would block", async () => {
  const preflight = await fetch(`${fake.queueBase}/fal-ai/flux/dev`, {
    method: "OPTIONS",
    headers: page({
      "Access-Control-Request-Method": "POST",
      "Access-Control-Request-Headers": "x-fal-runner-hint",
    }),
  });
  assert.equal(preflight.status, 403);
  assert.equal(preflight.headers.get("access-control-allow-origin"), null);
  const noOrigin = await fetch(`${fake.queueBase}/fal-ai/flux/dev`, {
    method: "POST",
    body: "{}",
  });
  assert.equal(noOrigin.status, 403);
  const extraHeader = await fetch(`${fake.queueBase}/fal-ai/flux/dev`, {
    method: "POST",
    headers: page({ "x-fal-runner-hint": "a" }),
    body: "{}",
  });
  assert.equal(extraHeader.status, 403);
  assert.equal(fake.violations.length, 3);
});

test("runs a scripted job and serves its output to anyone", async () => {
  fake.nextJob({ polls: ["IN_QUEUE", "IN_PROGRESS"] });
  const submit = await submitJob({ prompt: "a fox" });
  const statusUrl = `${fake.queueBase}/fal-ai/flux/requests/${submit.request_id}/status?logs=1`;
  const statuses = [];
  for (let i = 0; i < 3; i++) {
    const res = await fetch(statusUrl, { headers: page() });
    statuses.push((await res.json()).status);
  }
  assert.deepEqual(statuses, ["IN_QUEUE", "IN_PROGRESS", "COMPLETED"]);
  const result = await fetch(
    `${fake.queueBase}/fal-ai/flux/requests/${submit.request_id}`,
    { headers: page() },
  );
  assert.equal(result.headers.get("x-fal-request-id"), submit.request_id);
  const { images, prompt } = await result.json();
  assert.equal(prompt, "a fox");
  // The backend downloads outputs without an Origin.
  const image = await fetch(images[0].url);
  assert.deepEqual(
    new Uint8Array(await image.arrayBuffer()),
    new Uint8Array(TINY_PNG),
  );
});

test("holds a job in progress until it is released", async () => {
  fake.nextJob({ polls: ["IN_QUEUE"], held: true });
  const submit = await submitJob({});
  assert.deepEqual(fake.jobIds(), [submit.request_id]);
  const statusUrl = `${fake.queueBase}/fal-ai/flux/requests/${submit.request_id}/status`;
  const poll = async () =>
    (await (await fetch(statusUrl, { headers: page() })).json()).status;
  const statuses = [await poll(), await poll(), await poll()];
  fake.releaseJob(submit.request_id);
  statuses.push(await poll());
  assert.deepEqual(statuses, [
    "IN_QUEUE",
    "IN_PROGRESS",
    "IN_PROGRESS",
    "COMPLETED",
  ]);
});

test("a job it has forgotten (expired) is answered 404, its status and its result", async () => {
  fake.nextJob({ held: true });
  const submit = await submitJob({});
  const jobUrl = `${fake.queueBase}/fal-ai/flux/requests/${submit.request_id}`;
  assert.equal((await fetch(`${jobUrl}/status`, { headers: page() })).status, 200);
  fake.forgetJob(submit.request_id);
  for (const url of [`${jobUrl}/status?logs=1`, jobUrl]) {
    const res = await fetch(url, { headers: page() });
    assert.equal(res.status, 404);
    assert.equal(res.headers.get("access-control-allow-origin"), APP_ORIGIN);
    assert.deepEqual(await res.json(), { detail: "Request not found" });
  }
  assert.throws(() => fake.forgetJob(submit.request_id), /no job/);
});

test("replies by attempt as scripted, then as itself", async () => {
  fake.replyNext(
    "submit",
    { status: 504, json: { detail: "timeout" }, timeoutType: "user" },
    { status: 500, text: "<h1>oops</h1>", contentType: "text/html" },
  );
  const send = () =>
    fetch(`${fake.queueBase}/fal-ai/flux/dev`, {
      method: "POST",
      headers: page(),
      body: "{}",
    });
  const first = await send();
  assert.equal(first.status, 504);
  assert.equal(first.headers.get("x-fal-request-timeout-type"), "user");
  const second = await send();
  assert.deepEqual(
    [second.status, second.headers.get("content-type")],
    [500, "text/html"],
  );
  assert.equal((await (await send()).json()).status, "IN_QUEUE");
  assert.equal(fake.requests("submit").length, 3);
});
