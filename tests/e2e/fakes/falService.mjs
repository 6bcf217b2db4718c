// A fake of the Fal services the page calls: the request queue (/queue/…),
// file storage (/storage/…, the upload addresses it hands out) and the
// files it serves (/files/…), on one loopback HTTP server.
//
// It speaks the protocol as the page sees it, cross-origin rules included:
// every request from the page must carry the app's Origin and may use only
// the methods and headers a preflight would have allowed, or it is refused
// with 403 and noted in `violations`, as a browser would have blocked it.
// File downloads are exempt (the backend fetches outputs without an Origin).
//
// Each test scripts what it needs:
//   fake.nextJob({ polls: ["IN_QUEUE", "IN_PROGRESS"], result: {...} })
//     the next submitted job answers these statuses before "COMPLETED", then
//     gives `result` (an object, or a function of the job) as its result;
//     with `held: true` it answers "IN_PROGRESS" after those until
//     `fake.releaseJob(requestId)` lets it go on (a job that takes as long
//     as the test needs, whatever the machine's speed);
//   fake.forgetJob(requestId)
//     the queue no longer has the job (it expired): its status and result
//     are answered 404, as for a request it never had;
//   fake.replyNext(route, ...replies)
//     the next requests to a route get these replies, one per attempt, before
//     the route's own behaviour resumes. Routes: submit, status, result,
//     initiate, initiate-multipart, upload, part, part:<n>, complete, file;
//     "download" is a file request without a User-Agent (the backend saving
//     an output, where the page always names itself).
//     A reply is { status, json, text, contentType, headers, timeoutType }, or
//     { hang: true } (never answered), or { drop: true } (connection cut).
import { execFileSync } from "node:child_process";
import http from "node:http";
import { mkdtempSync, readFileSync, rmSync } from "node:fs";
import os from "node:os";
import path from "node:path";
import { fileURLToPath } from "node:url";

export const FAL_PORT = 47615;
export const APP_ORIGIN = "vellarion://localhost";

const here = path.dirname(fileURLToPath(import.meta.url));
// The real status reply gives the shape of ours.
const statusFixture = JSON.parse(
  readFileSync(
    path.join(
      here,
      "../../fixtures/real-services/fal-queue/status-completed__fal-ai__idm-vton.json",
    ),
    "utf8",
  ),
);

// What a preflight to the Fal services allows.
const ALLOWED_METHODS = ["GET", "POST", "PUT"];
const ALLOWED_HEADERS = [
  "authorization",
  "accept",
  "content-type",
  "x-fal-queue-priority",
];
const EXPOSED_HEADERS = ["x-fal-request-id", "x-fal-request-timeout-type"];
// Request headers a page may send without asking (the browser adds the rest).
const SAFELISTED = new Set([
  "accept",
  "accept-language",
  "content-language",
  "range",
]);
const SIMPLE_CONTENT_TYPES = [
  "application/x-www-form-urlencoded",
  "multipart/form-data",
  "text/plain",
];
const BROWSER_HEADERS = new Set([
  "host",
  "connection",
  "content-length",
  "origin",
  "referer",
  "user-agent",
  "accept-encoding",
  "accept-language",
  "sec-fetch-mode",
  "sec-fetch-site",
  "sec-fetch-dest",
  "priority",
]);

// A 1×1 PNG, the default output image.
export const TINY_PNG = Buffer.from(
  "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8BQDwAEhQGAhKmMIQAAAABJRU5ErkJggg==",
  "base64",
);

function nonSimpleHeaders(headers) {
  const names = [];
  for (const [name, value] of Object.entries(headers)) {
    if (BROWSER_HEADERS.has(name) || SAFELISTED.has(name)) continue;
    if (name === "content-type") {
      const type = String(value).split(";")[0].trim().toLowerCase();
      if (SIMPLE_CONTENT_TYPES.includes(type)) continue;
    }
    names.push(name);
  }
  return names;
}

function readBody(req) {
  return new Promise((resolve, reject) => {
    const chunks = [];
    req.on("data", (chunk) => chunks.push(chunk));
    req.on("end", () => resolve(Buffer.concat(chunks)));
    req.on("error", reject);
  });
}

function route(method, pathname) {
  if (pathname.startsWith("/queue/")) {
    const rest = pathname.slice("/queue/".length);
    const at = rest.indexOf("/requests/");
    if (at < 0)
      return method === "POST" ? { name: "submit", endpointId: rest } : null;
    const app = rest.slice(0, at);
    const [requestId, action] = rest.slice(at + "/requests/".length).split("/");
    if (method === "GET" && action === undefined)
      return { name: "result", app, requestId };
    if (method === "GET" && action === "status")
      return { name: "status", app, requestId };
    if (method === "PUT" && action === "cancel")
      return { name: "cancel", app, requestId };
    return null;
  }
  if (method === "POST" && pathname === "/storage/storage/upload/initiate") {
    return { name: "initiate" };
  }
  if (
    method === "POST" &&
    pathname === "/storage/storage/upload/initiate-multipart"
  ) {
    return { name: "initiate-multipart" };
  }
  let match = /^\/upload\/([\w-]+)$/.exec(pathname);
  if (match && method === "PUT") return { name: "upload", token: match[1] };
  match = /^\/multipart\/([\w-]+)\/(\d+)$/.exec(pathname);
  if (match && method === "PUT")
    return { name: "part", token: match[1], part: Number(match[2]) };
  match = /^\/multipart\/([\w-]+)\/complete$/.exec(pathname);
  if (match && method === "POST") return { name: "complete", token: match[1] };
  if (
    pathname.startsWith("/files/") &&
    (method === "GET" || method === "HEAD")
  ) {
    return {
      name: "file",
      file: decodeURIComponent(pathname.slice("/files/".length)),
    };
  }
  return null;
}

export async function startFalService({ port = FAL_PORT } = {}) {
  let nextId = 1;
  const state = {
    log: [],
    violations: [],
    overrides: new Map(),
    jobScripts: [],
    jobs: new Map(),
    uploads: new Map(),
    files: new Map(),
    hanging: new Set(),
  };
  let base = "";

  const corsHeaders = () => ({
    "Access-Control-Allow-Origin": APP_ORIGIN,
    "Access-Control-Expose-Headers": EXPOSED_HEADERS.join(", "),
    Vary: "Origin",
  });

  function send(
    res,
    { status = 200, json, text, body, contentType, headers = {}, timeoutType },
  ) {
    const out = { ...corsHeaders(), ...headers };
    if (timeoutType) out["x-fal-request-timeout-type"] = timeoutType;
    let payload = body ?? Buffer.alloc(0);
    if (json !== undefined) {
      payload = Buffer.from(JSON.stringify(json));
      out["Content-Type"] = contentType ?? "application/json";
    } else if (text !== undefined) {
      payload = Buffer.from(text);
      out["Content-Type"] = contentType ?? "text/plain; charset=utf-8";
    } else if (contentType) {
      out["Content-Type"] = contentType;
    }
    out["Content-Length"] = payload.length;
    res.writeHead(status, out);
    res.end(res.req.method === "HEAD" ? undefined : payload);
  }

  function refuse(res, reason) {
    state.violations.push(reason);
    // No CORS headers: the browser would show the page a network failure.
    res.writeHead(403, { "Content-Type": "text/plain; charset=utf-8" });
    res.end(`blocked by the browser: ${reason}`);
  }

  function preflight(req, res, entry) {
    const origin = req.headers.origin;
    const method = req.headers["access-control-request-method"];
    const asked = (req.headers["access-control-request-headers"] ?? "")
      .split(",")
      .map((h) => h.trim().toLowerCase())
      .filter(Boolean);
    entry.route = "preflight";
    if (origin !== APP_ORIGIN || !method) {
      return refuse(
        res,
        `preflight ${req.url} without the app's Origin or a method`,
      );
    }
    const unknown = asked.filter((h) => !ALLOWED_HEADERS.includes(h));
    if (!ALLOWED_METHODS.includes(method) || unknown.length > 0) {
      return refuse(
        res,
        `preflight ${method} ${req.url} asks for ${unknown.join(", ") || method}`,
      );
    }
    res.writeHead(204, {
      "Access-Control-Allow-Origin": APP_ORIGIN,
      "Access-Control-Allow-Methods": ALLOWED_METHODS.join(", "),
      "Access-Control-Allow-Headers": ALLOWED_HEADERS.join(", "),
      "Access-Control-Max-Age": "600",
      Vary: "Origin",
    });
    res.end();
  }

  // The checks a browser makes before it lets the page send a request.
  function browserWouldBlock(req, matched) {
    if (matched?.name === "file") return null;
    if (req.headers.origin !== APP_ORIGIN)
      return `${req.method} ${req.url} without the app's Origin`;
    const unknown = nonSimpleHeaders(req.headers).filter(
      (h) => !ALLOWED_HEADERS.includes(h),
    );
    if (unknown.length > 0)
      return `${req.method} ${req.url} sends ${unknown.join(", ")}`;
    return null;
  }

  function takeOverride(...names) {
    for (const name of names) {
      const list = state.overrides.get(name);
      if (list?.length) return list.shift();
    }
    return undefined;
  }

  function jobUrls(app, requestId) {
    const response = `${base}/queue/${app}/requests/${requestId}`;
    return {
      response_url: response,
      status_url: `${response}/status`,
      cancel_url: `${response}/cancel`,
    };
  }

  function appOf(endpointId) {
    const parts = endpointId.split("/");
    const keep = parts[0] === "workflows" || parts[0] === "comfy" ? 3 : 2;
    return parts.slice(0, keep).join("/");
  }

  function defaultResult(job) {
    return {
      images: [
        {
          url: `${base}/files/out/${job.requestId}.png`,
          content_type: "image/png",
          width: 1,
          height: 1,
        },
      ],
      seed: 42,
      prompt: job.input?.prompt ?? "",
    };
  }

  function handleSubmit(res, matched, body) {
    const requestId = `req-${nextId++}`;
    const script = state.jobScripts.shift() ?? {};
    let input = null;
    try {
      input = JSON.parse(body.toString("utf8"));
    } catch {
      // recorded in the log as it came
    }
    const job = {
      requestId,
      endpointId: matched.endpointId,
      app: appOf(matched.endpointId),
      input,
      polls: [...(script.polls ?? [])],
      held: script.held === true,
      result: script.result,
    };
    state.jobs.set(requestId, job);
    send(res, {
      json: {
        status: "IN_QUEUE",
        request_id: requestId,
        ...jobUrls(job.app, requestId),
        queue_position: 0,
      },
      headers: { "x-fal-request-id": requestId },
    });
  }

  function handleStatus(res, matched, query) {
    const job = state.jobs.get(matched.requestId);
    if (!job || job.app !== matched.app)
      return send(res, { status: 404, json: { detail: "Request not found" } });
    const status = job.polls.length
      ? job.polls.shift()
      : job.held
        ? "IN_PROGRESS"
        : "COMPLETED";
    const logs = query.get("logs") === "1" ? [] : null;
    const reply = {
      ...statusFixture,
      status,
      request_id: job.requestId,
      ...jobUrls(job.app, job.requestId),
      logs,
    };
    if (status === "IN_QUEUE")
      reply.queue_position = job.polls.filter((s) => s === "IN_QUEUE").length;
    if (status !== "COMPLETED") delete reply.metrics;
    send(res, { json: reply, headers: { "x-fal-request-id": job.requestId } });
  }

  function handleResult(res, matched) {
    const job = state.jobs.get(matched.requestId);
    if (!job || job.app !== matched.app)
      return send(res, { status: 404, json: { detail: "Request not found" } });
    const result =
      typeof job.result === "function"
        ? job.result(job)
        : (job.result ?? defaultResult(job));
    send(res, { json: result, headers: { "x-fal-request-id": job.requestId } });
  }

  function handleInitiate(res, matched, body, query) {
    if (query.get("storage_type") !== "fal-cdn-v3") {
      return send(res, {
        status: 400,
        json: { detail: "unknown storage_type" },
      });
    }
    let request;
    try {
      request = JSON.parse(body.toString("utf8"));
    } catch {
      return send(res, { status: 422, json: { detail: "body is not JSON" } });
    }
    const token = `u${nextId++}`;
    const fileName = String(request.file_name ?? "file");
    const fileUrl = `${base}/files/${token}/${encodeURIComponent(fileName)}`;
    const multipart = matched.name === "initiate-multipart";
    state.uploads.set(token, {
      fileName,
      contentType: request.content_type,
      fileUrl,
      multipart,
      parts: new Map(),
      completed: false,
    });
    const uploadPath = multipart ? `/multipart/${token}` : `/upload/${token}`;
    send(res, {
      json: {
        upload_url: `${base}${uploadPath}?signature=s${token}`,
        file_url: fileUrl,
      },
    });
  }

  function checkSignature(res, upload, token, query) {
    if (!upload || query.get("signature") !== `s${token}`) {
      send(res, { status: 403, text: "bad or missing signature" });
      return false;
    }
    return true;
  }

  function handleUpload(res, matched, body, query, headers) {
    const upload = state.uploads.get(matched.token);
    if (!checkSignature(res, upload, matched.token, query)) return;
    state.files.set(`${matched.token}/${upload.fileName}`, {
      bytes: body,
      contentType: headers["content-type"] ?? "application/octet-stream",
    });
    upload.completed = true;
    send(res, { status: 200 });
  }

  function handlePart(res, matched, body, query) {
    const upload = state.uploads.get(matched.token);
    if (!checkSignature(res, upload, matched.token, query)) return;
    const etag = `"etag-${matched.part}-${body.length}"`;
    upload.parts.set(matched.part, { bytes: body, etag });
    send(res, { json: { partNumber: matched.part, etag } });
  }

  function handleComplete(res, matched, body, query) {
    const upload = state.uploads.get(matched.token);
    if (!checkSignature(res, upload, matched.token, query)) return;
    let parts;
    try {
      parts = JSON.parse(body.toString("utf8")).parts;
    } catch {
      return send(res, { status: 400, json: { message: "body is not JSON" } });
    }
    const chunks = [];
    for (const [index, part] of (parts ?? []).entries()) {
      const stored = upload.parts.get(part.partNumber);
      if (
        part.partNumber !== index + 1 ||
        !stored ||
        stored.etag !== part.etag
      ) {
        return send(res, {
          status: 400,
          json: { message: `part ${index + 1} does not match` },
        });
      }
      chunks.push(stored.bytes);
    }
    state.files.set(`${matched.token}/${upload.fileName}`, {
      bytes: Buffer.concat(chunks),
      contentType: upload.contentType ?? "application/octet-stream",
    });
    upload.completed = true;
    send(res, { json: { url: upload.fileUrl } });
  }

  function handleFile(res, matched) {
    const stored = state.files.get(matched.file);
    if (stored)
      return send(res, { body: stored.bytes, contentType: stored.contentType });
    if (/^out\/[\w-]+\.png$/.test(matched.file))
      return send(res, { body: TINY_PNG, contentType: "image/png" });
    send(res, { status: 404, text: "Not found" });
  }

  async function handle(req, res) {
    const url = new URL(req.url, "http://fake");
    const body = await readBody(req);
    const entry = {
      time: performance.now(),
      method: req.method,
      path: url.pathname,
      query: Object.fromEntries(url.searchParams),
      headers: { ...req.headers },
      body,
      route: null,
    };
    state.log.push(entry);
    if (req.method === "OPTIONS") return preflight(req, res, entry);

    const matched = route(req.method, url.pathname);
    entry.route = matched?.name ?? null;
    const blocked = browserWouldBlock(req, matched);
    if (blocked) return refuse(res, blocked);
    if (!matched)
      return send(res, {
        status: 404,
        text: `no route for ${req.method} ${url.pathname}`,
      });

    const names =
      matched.name === "part"
        ? [`part:${matched.part}`, "part"]
        : matched.name === "file" && !req.headers["user-agent"]
          ? ["download", "file"]
          : [matched.name];
    const override = takeOverride(...names);
    if (override?.hang) {
      state.hanging.add(res);
      return;
    }
    if (override?.drop) return req.socket.destroy();
    if (override) return send(res, override);

    switch (matched.name) {
      case "submit":
        return handleSubmit(res, matched, body);
      case "status":
        return handleStatus(res, matched, url.searchParams);
      case "result":
        return handleResult(res, matched);
      case "cancel":
        return send(res, { json: { status: "CANCELLATION_REQUESTED" } });
      case "initiate":
      case "initiate-multipart":
        return handleInitiate(res, matched, body, url.searchParams);
      case "upload":
        return handleUpload(res, matched, body, url.searchParams, req.headers);
      case "part":
        return handlePart(res, matched, body, url.searchParams);
      case "complete":
        return handleComplete(res, matched, body, url.searchParams);
      case "file":
        return handleFile(res, matched);
    }
  }

  const server = http.createServer((req, res) => {
    handle(req, res).catch((error) => {
      if (!res.headersSent) send(res, { status: 500, text: String(error) });
    });
  });
  await new Promise((resolve, reject) => {
    server.once("error", reject);
    server.listen(port, "127.0.0.1", resolve);
  });
  base = `http://127.0.0.1:${server.address().port}`;

  return {
    url: base,
    queueBase: `${base}/queue`,
    storageBase: `${base}/storage`,
    /** Every request received, preflights included, in order. */
    log: state.log,
    /** Requests a browser would have blocked (each was refused with 403). */
    violations: state.violations,
    /** Files stored by uploads, by "<token>/<file name>". */
    files: state.files,
    nextJob(script = {}) {
      state.jobScripts.push(script);
    },
    /** The ids of the jobs submitted so far, in order. */
    jobIds() {
      return [...state.jobs.keys()];
    },
    /** The queue forgets the job, as when it has expired: it is asked for in vain (404). */
    forgetJob(requestId) {
      if (!state.jobs.delete(requestId)) throw new Error(`no job ${requestId}`);
    },
    /** A held job answers its remaining statuses, then completes. */
    releaseJob(requestId) {
      const job = state.jobs.get(requestId);
      if (!job) throw new Error(`no job ${requestId}`);
      job.held = false;
    },
    replyNext(routeName, ...replies) {
      const list = state.overrides.get(routeName) ?? [];
      list.push(...replies);
      state.overrides.set(routeName, list);
    },
    /** Serves `bytes` at `<url>/files/<name>`. */
    addFile(name, bytes, contentType = "application/octet-stream") {
      state.files.set(name, { bytes: Buffer.from(bytes), contentType });
      return `${base}/files/${name}`;
    },
    /** Serves a real MP3 of about three seconds (a test tone, by GStreamer) at `<url>/files/<name>`. */
    addMp3(name) {
      const folder = mkdtempSync(path.join(os.tmpdir(), "fal-mp3-"));
      const file = path.join(folder, "tone.mp3");
      try {
        execFileSync("gst-launch-1.0", [
          "-q",
          ..."audiotestsrc num-buffers=130 ! audioconvert ! lamemp3enc !".split(" "),
          "filesink",
          `location=${file}`,
        ]);
        return this.addFile(name, readFileSync(file), "audio/mpeg");
      } finally {
        rmSync(folder, { recursive: true, force: true });
      }
    },
    /** Serves a real MP4 of three seconds (H.264, by GStreamer) at `<url>/files/<name>`. */
    addMp4(name) {
      const folder = mkdtempSync(path.join(os.tmpdir(), "fal-mp4-"));
      const file = path.join(folder, "clip.mp4");
      try {
        execFileSync("gst-launch-1.0", [
          "-q",
          ..."videotestsrc num-buffers=90 ! video/x-raw,width=160,height=120,framerate=30/1 ! x264enc speed-preset=ultrafast ! h264parse ! mp4mux faststart=true !".split(
            " ",
          ),
          "filesink",
          `location=${file}`,
        ]);
        return this.addFile(name, readFileSync(file), "video/mp4");
      } finally {
        rmSync(folder, { recursive: true, force: true });
      }
    },
    /** The log entries of one route. */
    requests(routeName) {
      return state.log.filter((entry) => entry.route === routeName);
    },
    reset() {
      state.log.length = 0;
      state.violations.length = 0;
      state.overrides.clear();
      state.jobScripts.length = 0;
      state.jobs.clear();
      state.uploads.clear();
      state.files.clear();
      for (const res of state.hanging) res.destroy();
      state.hanging.clear();
    },
    async close() {
      for (const res of state.hanging) res.destroy();
      server.closeAllConnections();
      await new Promise((resolve) => server.close(resolve));
    },
  };
}
