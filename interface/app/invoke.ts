/** The argument object of a command; sent to the backend as JSON text. */
export type InvokeArgs = Record<string, unknown>;

/**
 * The reply's body, read piece by piece as the engine hands it over. A large
 * reply (the stored workflows, a file's bytes) reaches the page in pieces of a
 * few KiB; gathering them with `Response.text()` or `arrayBuffer()` costs the
 * engine far more than reading them (see docs/benchmarks.md, "The bridge").
 */
async function readPieces(res: Response, take: (piece: Uint8Array) => void): Promise<void> {
  const reader = res.body?.getReader();
  if (!reader) return;
  for (;;) {
    const { done, value } = await reader.read();
    if (done) return;
    take(value);
  }
}

async function readText(res: Response): Promise<string> {
  const decoder = new TextDecoder();
  const parts: string[] = [];
  await readPieces(res, (piece) => parts.push(decoder.decode(piece, { stream: true })));
  parts.push(decoder.decode());
  return parts.join("");
}

async function readBytes(res: Response): Promise<Uint8Array> {
  const pieces: Uint8Array[] = [];
  let size = 0;
  await readPieces(res, (piece) => {
    pieces.push(piece);
    size += piece.length;
  });
  if (pieces.length === 1) {
    const only = pieces[0]!;
    return new Uint8Array(only.buffer, only.byteOffset, only.length);
  }
  const bytes = new Uint8Array(size);
  let at = 0;
  for (const piece of pieces) {
    bytes.set(piece, at);
    at += piece.length;
  }
  return bytes;
}

/**
 * Calls a backend or plugin command over the shell's command bridge: a POST of
 * the arguments as JSON to /ipc/<command> on the page's own origin.
 *
 * Resolves with the parsed JSON reply, or with the raw bytes for replies sent
 * as application/octet-stream (file contents). Rejects with the backend's
 * error text as a plain string, never an Error object, so callers can show it
 * as it is.
 */
export async function invoke<T = unknown>(cmd: string, args?: InvokeArgs): Promise<T> {
  let res: Response;
  try {
    res = await fetch("/ipc/" + encodeURIComponent(cmd), {
      method: "POST",
      headers: { "Content-Type": "application/json" },
      body: JSON.stringify(args ?? {}),
    });
  } catch (err) {
    throw String(err);
  }

  try {
    if (res.status !== 200) {
      throw await res.text();
    }
    const type = res.headers.get("Content-Type") ?? "";
    if (type.startsWith("application/json")) {
      const text = await readText(res);
      return (text === "" ? null : JSON.parse(text)) as T;
    }
    if (type.startsWith("application/octet-stream")) {
      return (await readBytes(res)) as T;
    }
    throw `Unexpected reply type "${type}" from command ${cmd}`;
  } catch (err) {
    // Error texts pass through as they are; anything else (a body cut off, a
    // reply that is not JSON) becomes a string too.
    throw typeof err === "string" ? err : String(err);
  }
}
