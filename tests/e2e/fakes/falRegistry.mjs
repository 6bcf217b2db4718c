// A loopback stand-in for the Fal model registry (GET <base>/v1/models), as
// the page calls it: CORS preflights answered as the service answers them
// for the app's origin, the key checked, the query's q, category, cursor,
// limit, endpoint_id and expand honoured, pages with next_cursor and
// has_more. It serves the real registry items and OpenAPI documents of
// tests/fixtures/real-services, with thumbnails of its own.
import { readdirSync, readFileSync } from "node:fs";
import { createServer } from "node:http";
import path from "node:path";
import { fileURLToPath } from "node:url";

const here = path.dirname(fileURLToPath(import.meta.url));
const fixtures = path.resolve(here, "../../fixtures/real-services");

/** The test build's registry address: http://127.0.0.1:47616/v1/models. */
export const FAL_REGISTRY_PORT = 47616;
export const APP_ORIGIN = "vellarion://localhost";
const ORIGIN = `http://127.0.0.1:${FAL_REGISTRY_PORT}`;
const DEFAULT_LIMIT = 20;

// A 2 x 1 PNG: one red pixel, one blue.
const PNG = Buffer.from(
  "iVBORw0KGgoAAAANSUhEUgAAAAIAAAABCAYAAAD0In+KAAAADklEQVR4nGP4z8AAQv8BD/kD/YURmXYAAAAASUVORK5CYII=",
  "base64",
);

const readJson = (...parts) => JSON.parse(readFileSync(path.join(fixtures, ...parts), "utf8"));

/** The thumbnail address the fake serves for an endpoint. */
export function thumbnailFor(endpointId) {
  return `${ORIGIN}/thumbnails/${encodeURIComponent(endpointId)}.png`;
}

/**
 * The registry's entries: the real items (one per file, and those of the
 * category dump), then an entry for every other OpenAPI document, ordered
 * by endpoint id. Every thumbnail points at this server.
 */
export function fixtureModels() {
  const byId = new Map();
  for (const file of readdirSync(path.join(fixtures, "fal-registry")).sort()) {
    const content = readJson("fal-registry", file);
    for (const item of content.models ?? [content]) byId.set(item.endpoint_id, structuredClone(item));
  }
  for (const file of readdirSync(path.join(fixtures, "fal-openapi")).sort()) {
    const openapi = readJson("fal-openapi", file);
    const meta = openapi.info["x-fal-metadata"];
    if (byId.has(meta.endpointId)) continue;
    byId.set(meta.endpointId, {
      endpoint_id: meta.endpointId,
      metadata: {
        display_name: meta.endpointId,
        category: meta.category,
        description: openapi.info.description,
        status: "active",
        tags: [],
        thumbnail_url: meta.thumbnailUrl,
      },
      openapi,
    });
  }
  const models = [...byId.values()].sort((a, b) => a.endpoint_id.localeCompare(b.endpoint_id));
  for (const model of models) model.metadata.thumbnail_url = thumbnailFor(model.endpoint_id);
  return models;
}

function matches(model, params) {
  const q = params.get("q")?.toLowerCase();
  const { display_name = "", description = "", category } = model.metadata ?? {};
  if (q && ![model.endpoint_id, display_name, description].some((text) => text.toLowerCase().includes(q))) {
    return false;
  }
  if (params.has("category") && category !== params.get("category")) return false;
  if (params.has("endpoint_id") && model.endpoint_id !== params.get("endpoint_id")) return false;
  return true;
}

/**
 * Starts the fake. `key` is the Fal key it accepts; `models` its entries.
 * Every request is logged in `requests` (method, path, query, headers).
 */
export async function startFalRegistry({ key, models = fixtureModels() } = {}) {
  const state = { key, models, requests: [], thumbnails: [] };

  const server = createServer((req, res) => {
    const url = new URL(req.url, ORIGIN);
    state.requests.push({
      method: req.method,
      path: url.pathname,
      query: Object.fromEntries(url.searchParams),
      headers: { ...req.headers },
    });
    const cors = req.headers.origin === APP_ORIGIN ? { "Access-Control-Allow-Origin": APP_ORIGIN, Vary: "Origin" } : {};

    if (url.pathname.startsWith("/thumbnails/")) {
      state.thumbnails.push(url);
      res.writeHead(200, { "Content-Type": "image/png", "Content-Length": PNG.length });
      res.end(PNG);
      return;
    }
    if (url.pathname !== "/v1/models") {
      res.writeHead(404, { "Content-Type": "application/json", ...cors });
      res.end(JSON.stringify({ detail: "Not Found" }));
      return;
    }
    if (req.method === "OPTIONS") {
      // A preflight from another origin gets no grant, so its request is blocked.
      const asked = (req.headers["access-control-request-headers"] ?? "").toLowerCase();
      const allowed = cors["Access-Control-Allow-Origin"] && req.headers["access-control-request-method"] === "GET";
      res.writeHead(204, {
        ...(allowed && {
          ...cors,
          "Access-Control-Allow-Methods": "GET, OPTIONS",
          "Access-Control-Allow-Headers": asked.includes("authorization") ? "authorization" : "",
          "Access-Control-Max-Age": "600",
        }),
      });
      res.end();
      return;
    }
    const reply = (status, body) => {
      res.writeHead(status, { "Content-Type": "application/json", ...cors });
      res.end(JSON.stringify(body));
    };
    if (req.method !== "GET") return reply(405, { detail: "Method Not Allowed" });
    if (req.headers.authorization !== `Key ${state.key}`) return reply(401, { detail: "Invalid API key" });

    const params = url.searchParams;
    const found = state.models.filter((model) => matches(model, params));
    const start = params.has("cursor") ? Number(Buffer.from(params.get("cursor"), "base64url").toString()) : 0;
    const limit = Number(params.get("limit") ?? DEFAULT_LIMIT);
    if (!Number.isInteger(start) || start < 0 || !Number.isInteger(limit) || limit < 1) {
      return reply(422, { detail: "Invalid cursor or limit" });
    }
    const expand = params.get("expand") === "openapi-3.0";
    const page = found.slice(start, start + limit).map(({ openapi, ...rest }) => (expand ? { ...rest, openapi } : rest));
    const end = start + page.length;
    const hasMore = end < found.length;
    reply(200, {
      models: page,
      next_cursor: hasMore ? Buffer.from(String(end)).toString("base64url") : null,
      has_more: hasMore,
    });
  });

  await new Promise((resolve, reject) => {
    server.once("error", reject);
    server.listen(FAL_REGISTRY_PORT, "127.0.0.1", resolve);
  });

  return {
    state,
    /** The registry requests (not preflights or thumbnails) made so far. */
    searches: () => state.requests.filter((r) => r.method === "GET" && r.path === "/v1/models"),
    close: () => new Promise((resolve) => server.close(resolve)),
  };
}
