import { vi } from "vitest";
import type { InvokeArgs } from "../app/invoke";

type Handler = (args: InvokeArgs) => unknown;

/**
 * A stand-in for the shell's command bridge: each command answers through a
 * handler the test sets, and sees its arguments as the shell would, after a
 * trip through JSON (a channel arrives as its id). Calls are recorded. A test
 * puts it in place of app/invoke with `vi.mock(…, () => ({ invoke: fakeBridge.invoke }))`.
 */
export function createFakeBridge() {
  const handlers = new Map<string, Handler>();
  const calls: { cmd: string; args: InvokeArgs }[] = [];
  const invoke = vi.fn(async (cmd: string, sent: InvokeArgs = {}) => {
    const args = JSON.parse(JSON.stringify(sent)) as InvokeArgs;
    calls.push({ cmd, args });
    const handler = handlers.get(cmd);
    if (!handler) throw `Command ${cmd} not found`;
    return handler(args);
  });
  return {
    invoke,
    calls,
    on(cmd: string, handler: Handler) {
      handlers.set(cmd, handler);
    },
    callsOf(cmd: string) {
      return calls.filter((call) => call.cmd === cmd);
    },
    reset() {
      handlers.clear();
      calls.length = 0;
      invoke.mockClear();
    },
  };
}

/** Delivers a channel message the way the shell does. */
export function sendToChannel(id: unknown, message: unknown): void {
  window.__vellarionChannels?.[id as number]?.(message);
}

/** A promise with its settle functions, to hold a command's reply back. */
export function deferred<T = unknown>() {
  let resolve!: (value: T) => void;
  let reject!: (reason: unknown) => void;
  const promise = new Promise<T>((res, rej) => {
    resolve = res;
    reject = rej;
  });
  return { promise, resolve, reject };
}

/** The one fake bridge of a test file; reset it before each test. */
export const fakeBridge = createFakeBridge();
