import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";

// A credential store of our own behind the bridge.
const credentials = vi.hoisted(() => ({
  entries: new Map<string, string>(),
  failWrites: false,
  failReads: false,
  /** Reads fail as when the keyring stays locked (its prompt refused). */
  locked: false,
  /** When set, reads wait for it. */
  readGate: null as Promise<void> | null,
  /** When set, the next write (only that one) waits for it before it lands. */
  nextWriteGate: null as Promise<void> | null,
  calls: [] as [string, unknown][],
}));

vi.mock("./invoke", () => ({
  invoke: vi.fn(async (cmd: string, args: { name: string; value?: string }) => {
    credentials.calls.push([cmd, args]);
    switch (cmd) {
      case "plugin:credentials|get": {
        // The store answers calls in the order they came: a read sees the
        // entry as it was when it was asked, however late the answer arrives.
        const value = credentials.entries.get(args.name) ?? null;
        if (credentials.readGate) await credentials.readGate;
        if (credentials.failReads) throw "Credential store unavailable: no keyring";
        if (credentials.locked) throw "The keyring is locked";
        return value;
      }
      case "plugin:credentials|set": {
        if (credentials.failWrites) throw "Credential store unavailable: no keyring";
        const gate = credentials.nextWriteGate;
        credentials.nextWriteGate = null;
        if (gate) await gate;
        credentials.entries.set(args.name, args.value ?? "");
        return null;
      }
      case "plugin:credentials|delete":
        if (credentials.failWrites) throw "Credential store unavailable: no keyring";
        credentials.entries.delete(args.name);
        return null;
      default:
        throw `Command ${cmd} not found`;
    }
  }),
}));

const KEY = "vellarion-settings";

const defaultRecord =
  '{"state":{"outputDirectory":"~/Documents/Vellarion/Outputs","isDarkTheme":true,"analyticsEnabled":true,' +
  '"uiScale":1,"theme":"dark","lastSeenVersion":null},"version":0}';

type Module = typeof import("./settingsStore");

/** Starts the settings store afresh over the current local storage and credentials. */
async function start(): Promise<Module> {
  vi.resetModules();
  return import("./settingsStore");
}

async function started(): Promise<Module> {
  const m = await start();
  await m.whenApiKeysLoaded();
  return m;
}

/** Holds credential reads until the returned function is called. */
function holdReads(): () => void {
  let open = () => {};
  credentials.readGate = new Promise<void>((resolve) => (open = resolve));
  return open;
}

function storedState(): Record<string, unknown> {
  return (JSON.parse(localStorage.getItem(KEY) ?? "{}") as { state: Record<string, unknown> })
    .state;
}

function backups(): string[] {
  return Object.keys(localStorage)
    .filter((k) => k.startsWith(`${KEY}:unreadable-`))
    .map((k) => localStorage.getItem(k) ?? "");
}

beforeEach(() => {
  localStorage.clear();
  credentials.entries.clear();
  credentials.failWrites = false;
  credentials.failReads = false;
  credentials.locked = false;
  credentials.readGate = null;
  credentials.nextWriteGate = null;
  credentials.calls = [];
  vi.spyOn(console, "error").mockImplementation(() => {});
});

afterEach(() => {
  vi.restoreAllMocks();
});

describe("settings store", () => {
  it("starts from the defaults, keys null until the credential store answers", async () => {
    credentials.entries.set("falApiKey", "fal-key");
    const open = holdReads();
    const { useSettingsStore, whenApiKeysLoaded } = await start();
    expect(useSettingsStore.getState()).toMatchObject({
      falApiKey: null,
      replicateApiKey: null,
      outputDirectory: "~/Documents/Vellarion/Outputs",
      isDarkTheme: true,
      analyticsEnabled: true,
      uiScale: 1,
      theme: "dark",
      lastSeenVersion: null,
    });
    open();
    await whenApiKeysLoaded();
    expect(useSettingsStore.getState()).toMatchObject({
      falApiKey: "fal-key",
      replicateApiKey: null,
    });
  });

  it.each([
    ["setOutputDirectory", "/tmp/out", { outputDirectory: "/tmp/out" }],
    ["setAnalyticsEnabled", false, { analyticsEnabled: false }],
    ["setUiScale", 1.25, { uiScale: 1.25 }],
    ["setLastSeenVersion", "0.2.0", { lastSeenVersion: "0.2.0" }],
    ["setTheme", "light", { theme: "light", isDarkTheme: false }],
    ["setTheme", "dark", { theme: "dark", isDarkTheme: true }],
  ] as const)("%s(%j) sets only its keys and is persisted", async (action, value, change) => {
    const { useSettingsStore } = await started();
    if (action === "setTheme") useSettingsStore.getState().setTheme("other");
    const before = useSettingsStore.getState();
    (useSettingsStore.getState()[action] as (v: unknown) => void)(value);
    expect(useSettingsStore.getState()).toEqual({ ...before, ...change });
    expect(storedState()).toMatchObject(change);
  });

  it("writes the exact record, never with the API keys", async () => {
    const { useSettingsStore } = await started();
    await useSettingsStore.getState().setFalApiKey("fal-secret");
    useSettingsStore.getState().setUiScale(1.5);
    expect(localStorage.getItem(KEY)).toBe(defaultRecord.replace('"uiScale":1', '"uiScale":1.5'));
  });

  it("reads the record back key by key over the defaults", async () => {
    localStorage.setItem(KEY, '{"state":{"uiScale":0.9,"lastSeenVersion":"0.1.2"},"version":0}');
    const { useSettingsStore } = await started();
    expect(useSettingsStore.getState()).toMatchObject({
      uiScale: 0.9,
      lastSeenVersion: "0.1.2",
      theme: "dark",
    });
    useSettingsStore.getState().setOutputDirectory("/o");
    expect(storedState()).toEqual({
      outputDirectory: "/o",
      isDarkTheme: true,
      analyticsEnabled: true,
      uiScale: 0.9,
      theme: "dark",
      lastSeenVersion: "0.1.2",
    });
  });

  it.each([
    ["a record of another version", '{"state":{"uiScale":2},"version":1}'],
    ["text that is not JSON", "{uiScale"],
  ])("ignores %s, keeping a copy before the next change writes over it", async (_case, text) => {
    localStorage.setItem(KEY, text);
    const { useSettingsStore } = await started();
    expect(useSettingsStore.getState().uiScale).toBe(1);
    expect(console.error).toHaveBeenCalled();
    useSettingsStore.getState().setUiScale(1.1);
    expect(storedState().uiScale).toBe(1.1);
    expect(backups()).toEqual([text]);
  });

  it("keeps the default for a stored value of the wrong type", async () => {
    const text =
      '{"state":{"uiScale":"huge","theme":"dark","lastSeenVersion":"0.1.0"},"version":0}';
    localStorage.setItem(KEY, text);
    const { useSettingsStore } = await started();
    expect(useSettingsStore.getState()).toMatchObject({ uiScale: 1, lastSeenVersion: "0.1.0" });
    expect(backups()).toEqual([text]);
  });
});

describe("API keys", () => {
  it("setFalApiKey sets the key at once and then its credential entry", async () => {
    const { useSettingsStore } = await started();
    const saved = useSettingsStore.getState().setFalApiKey("fal-1");
    expect(useSettingsStore.getState().falApiKey).toBe("fal-1");
    expect(await saved).toEqual({ saved: true });
    expect(credentials.entries.get("falApiKey")).toBe("fal-1");

    await useSettingsStore.getState().setReplicateApiKey("r8-1");
    expect(credentials.entries.get("replicateApiKey")).toBe("r8-1");
    expect(localStorage.getItem(KEY)).not.toContain("fal-1");
    expect(localStorage.getItem(KEY)).not.toContain("r8-1");

    const restarted = await started();
    expect(restarted.useSettingsStore.getState()).toMatchObject({
      falApiKey: "fal-1",
      replicateApiKey: "r8-1",
    });
  });

  it.each([
    ["the empty text", ""],
    ["null", null],
  ])(
    "setFalApiKey with %s leaves no entry, and after a restart the key reads null",
    async (_c, value) => {
      credentials.entries.set("falApiKey", "old");
      const { useSettingsStore } = await started();
      expect(await useSettingsStore.getState().setFalApiKey(value)).toEqual({ saved: true });
      expect(useSettingsStore.getState().falApiKey).toBe(value);
      expect(credentials.entries.has("falApiKey")).toBe(false);
      const restarted = await started();
      expect(restarted.useSettingsStore.getState().falApiKey).toBeNull();
    },
  );

  it("a failed credential write is reported by the promise, not thrown", async () => {
    const { useSettingsStore } = await started();
    credentials.failWrites = true;
    await expect(useSettingsStore.getState().setFalApiKey("fal-2")).resolves.toEqual({
      saved: false,
      error: "Credential store unavailable: no keyring",
    });
    expect(useSettingsStore.getState().falApiKey).toBe("fal-2");
    expect(console.error).toHaveBeenCalled();
    expect(JSON.stringify(vi.mocked(console.error).mock.calls)).not.toContain("fal-2");
  });

  it("a key set while the start-up read is pending is not overwritten by that read", async () => {
    credentials.entries.set("falApiKey", "stale");
    const open = holdReads();
    const { useSettingsStore, whenApiKeysLoaded } = await start();
    const saved = useSettingsStore.getState().setFalApiKey("fresh");
    open();
    await whenApiKeysLoaded();
    await saved;
    expect(useSettingsStore.getState().falApiKey).toBe("fresh");
  });

  it("a key put straight into the state while the start-up read is pending is kept", async () => {
    credentials.entries.set("falApiKey", "stored");
    const open = holdReads();
    const { useSettingsStore, whenApiKeysLoaded } = await start();
    useSettingsStore.setState({ falApiKey: "from-test" });
    open();
    await whenApiKeysLoaded();
    expect(useSettingsStore.getState()).toMatchObject({
      falApiKey: "from-test",
      replicateApiKey: null,
    });
  });

  it("a failed credential read leaves the key null", async () => {
    credentials.failReads = true;
    const { useSettingsStore } = await started();
    expect(useSettingsStore.getState().falApiKey).toBeNull();
    expect(console.error).toHaveBeenCalled();
  });

  it("a locked keyring is no missing key: said once per attempt, nothing written over it", async () => {
    credentials.entries.set("falApiKey", "fal-key");
    credentials.entries.set("replicateApiKey", "r8_token");
    credentials.locked = true;
    const { useSettingsStore } = await started();
    const reads = () => credentials.calls.filter(([cmd]) => cmd === "plugin:credentials|get");
    expect(useSettingsStore.getState()).toMatchObject({
      falApiKey: null,
      replicateApiKey: null,
      keyReadErrors: {
        falApiKey: "The keyring is locked",
        replicateApiKey: "The keyring is locked",
      },
    });
    // One prompt refused is enough: the second key is not asked for.
    expect(reads()).toHaveLength(1);

    for (const key of ["fal-other", null]) {
      await expect(useSettingsStore.getState().setFalApiKey(key)).resolves.toEqual({
        saved: false,
        error: "The keyring is locked",
      });
    }
    expect(credentials.calls.filter(([cmd]) => cmd !== "plugin:credentials|get")).toEqual([]);
    expect(useSettingsStore.getState().falApiKey).toBeNull();

    credentials.locked = false; // the user unlocks at the next prompt
    await useSettingsStore.getState().readApiKeysAgain();
    expect(useSettingsStore.getState()).toMatchObject({
      falApiKey: "fal-key",
      replicateApiKey: "r8_token",
      keyReadErrors: { falApiKey: null, replicateApiKey: null },
    });
    expect(credentials.entries.get("falApiKey")).toBe("fal-key");
  });

  it("moves a key from an older record into the credential store and out of the record", async () => {
    localStorage.setItem(
      KEY,
      '{"state":{"falApiKey":"fal-legacy","replicateApiKey":"","outputDirectory":"~/Documents/Vellarion/Outputs",' +
        '"isDarkTheme":true,"analyticsEnabled":true,"uiScale":1,"theme":"dark","lastSeenVersion":null},"version":0}',
    );
    const open = holdReads();
    const { useSettingsStore, whenApiKeysLoaded } = await start();
    expect(useSettingsStore.getState().falApiKey).toBeNull();
    open();
    await whenApiKeysLoaded();
    expect(credentials.entries.get("falApiKey")).toBe("fal-legacy");
    expect(credentials.entries.has("replicateApiKey")).toBe(false);
    expect(localStorage.getItem(KEY)).toBe(defaultRecord);
    expect(useSettingsStore.getState().falApiKey).toBe("fal-legacy");
  });

  it("keeps a key in the record while the credential store cannot take it", async () => {
    const text =
      '{"state":{"outputDirectory":"~/Documents/Vellarion/Outputs","isDarkTheme":true,"analyticsEnabled":true,' +
      '"uiScale":1,"theme":"dark","lastSeenVersion":null,"falApiKey":"fal-legacy"},"version":0}';
    localStorage.setItem(KEY, text);
    credentials.failWrites = true;
    const { useSettingsStore } = await started();
    expect(localStorage.getItem(KEY)).toBe(text);
    expect(useSettingsStore.getState().falApiKey).toBe("fal-legacy");

    // Other changes keep it there too.
    useSettingsStore.getState().setUiScale(2);
    expect(storedState()).toMatchObject({ uiScale: 2, falApiKey: "fal-legacy" });

    // The next start moves it.
    credentials.failWrites = false;
    const restarted = await started();
    expect(credentials.entries.get("falApiKey")).toBe("fal-legacy");
    expect(storedState()).not.toHaveProperty("falApiKey");
    expect(restarted.useSettingsStore.getState()).toMatchObject({
      falApiKey: "fal-legacy",
      uiScale: 2,
    });
  });

  it("a key the user sets replaces one still waiting in the record", async () => {
    localStorage.setItem(KEY, '{"state":{"falApiKey":"fal-legacy"},"version":0}');
    credentials.failWrites = true;
    const { useSettingsStore } = await started();
    credentials.failWrites = false;
    await useSettingsStore.getState().setFalApiKey("fal-new");
    expect(storedState()).not.toHaveProperty("falApiKey");

    const restarted = await started();
    expect(credentials.entries.get("falApiKey")).toBe("fal-new");
    expect(restarted.useSettingsStore.getState().falApiKey).toBe("fal-new");
  });

  it.each([
    ["removed", null],
    ["changed", "fal-new"],
  ])(
    "a key %s while the credential store is unavailable does not come back from the older record",
    async (_case, value) => {
      localStorage.setItem(KEY, '{"state":{"falApiKey":"fal-legacy","uiScale":1.1},"version":0}');
      credentials.failWrites = true;
      const { useSettingsStore } = await started();
      expect(useSettingsStore.getState().falApiKey).toBe("fal-legacy");

      const result = await useSettingsStore.getState().setFalApiKey(value);
      expect(result).toEqual({ saved: false, error: "Credential store unavailable: no keyring" });
      expect(useSettingsStore.getState().falApiKey).toBe(value);
      expect(storedState()).toEqual(expect.objectContaining({ uiScale: 1.1 }));
      expect(storedState()).not.toHaveProperty("falApiKey");

      credentials.failWrites = false;
      const restarted = await started();
      expect(restarted.useSettingsStore.getState().falApiKey).toBeNull();
      expect(credentials.entries.has("falApiKey")).toBe(false);
    },
  );

  it("reports a key as not kept while the older record holding one cannot be rewritten", async () => {
    localStorage.setItem(KEY, '{"state":{"falApiKey":"fal-legacy"},"version":0}');
    credentials.failWrites = true;
    const { useSettingsStore } = await started();
    credentials.failWrites = false;
    const setItem = Storage.prototype.setItem;
    vi.spyOn(Storage.prototype, "setItem").mockImplementation(function (this: Storage, k, v) {
      if (k === KEY) throw new DOMException("The quota has been exceeded.", "QuotaExceededError");
      setItem.call(this, k, v);
    });
    await expect(useSettingsStore.getState().setFalApiKey("fal-new")).resolves.toEqual({
      saved: false,
      error: "The settings record could not be written",
    });
  });

  it("a key set while the older key is still being moved at start is the one kept", async () => {
    localStorage.setItem(KEY, '{"state":{"falApiKey":"fal-legacy"},"version":0}');
    // The move's write is slow to land.
    let landMove = () => {};
    credentials.nextWriteGate = new Promise<void>((resolve) => (landMove = resolve));
    const { useSettingsStore, whenApiKeysLoaded } = await start();
    const saved = useSettingsStore.getState().setFalApiKey("fal-new");
    await new Promise((resolve) => setTimeout(resolve, 0));
    landMove();
    await whenApiKeysLoaded();
    expect(await saved).toEqual({ saved: true });
    expect(credentials.entries.get("falApiKey")).toBe("fal-new");
    expect(useSettingsStore.getState().falApiKey).toBe("fal-new");
    expect(storedState()).not.toHaveProperty("falApiKey");
  });
});
