/** The argument object of a command; sent to the backend as JSON text. */
export type InvokeArgs = Record<string, unknown>;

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
      const text = await res.text();
      return (text === "" ? null : JSON.parse(text)) as T;
    }
    if (type.startsWith("application/octet-stream")) {
      return new Uint8Array(await res.arrayBuffer()) as T;
    }
    throw `Unexpected reply type "${type}" from command ${cmd}`;
  } catch (err) {
    // Error texts pass through as they are; anything else (a body cut off, a
    // reply that is not JSON) becomes a string too.
    throw typeof err === "string" ? err : String(err);
  }
}
