/** Functions the shell calls with a channel's messages, by channel id. */
type ChannelRegistry = Record<number, (message: unknown) => void>;

declare global {
  interface Window {
    /**
     * The page's channels. The shell delivers a message by evaluating
     * `window.__vellarionChannels?.[id]?.(message)` in the page; it injects
     * nothing else, so the registry exists only once a channel was made.
     */
    __vellarionChannels?: ChannelRegistry;
  }
}

function registry(): ChannelRegistry {
  window.__vellarionChannels ??= {};
  return window.__vellarionChannels;
}

let lastId = 0;

/**
 * A stream of messages from a shell command back to the page (the updater's
 * download progress). Pass it inside a command's arguments: it is sent as
 * its id, and the shell calls `onmessage` with each message, in order,
 * before the command's reply arrives.
 */
export class Channel<T = unknown> {
  readonly id: number;
  onmessage: (message: T) => void;

  constructor(onmessage: (message: T) => void = () => {}) {
    // Ids stay unique for the page's lifetime; the shell reads them as 32-bit numbers.
    lastId = (lastId % 0xffffffff) + 1;
    this.id = lastId;
    this.onmessage = onmessage;
    registry()[this.id] = (message) => this.onmessage(message as T);
  }

  /** Stops delivery: later messages for this id are dropped. */
  close(): void {
    delete registry()[this.id];
  }

  toJSON(): number {
    return this.id;
  }
}
