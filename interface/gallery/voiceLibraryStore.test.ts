import { beforeEach, describe, expect, it, vi } from "vitest";

// The voice table as the SQL bridge would keep it.
const db = vi.hoisted(() => ({
  rows: [] as {
    id: string;
    name: string;
    voice_id: string;
    preview_url: string | null;
    created_at: number;
  }[],
  fail: null as unknown,
  calls: [] as [string, unknown[]][],
}));

vi.mock("../app/invoke", () => ({
  invoke: vi.fn(async (cmd: string, args: { db?: string; query?: string; values?: unknown[] }) => {
    if (cmd === "plugin:sql|load") return args.db;
    if (db.fail && !args.query?.startsWith("CREATE")) throw db.fail;
    db.calls.push([args.query ?? "", args.values ?? []]);
    const [a, b, c, d, e] = args.values ?? [];
    if (args.query?.startsWith("INSERT")) {
      db.rows.push({
        id: a as string,
        name: b as string,
        voice_id: c as string,
        preview_url: d as string | null,
        created_at: e as number,
      });
    } else if (args.query?.startsWith("DELETE")) {
      db.rows = db.rows.filter((r) => r.id !== a);
    } else if (args.query?.startsWith("UPDATE")) {
      db.rows = db.rows.map((r) => (r.id === b ? { ...r, name: a as string } : r));
    } else if (args.query?.startsWith("SELECT")) {
      return [...db.rows].sort((x, y) => y.created_at - x.created_at);
    }
    return [1, 1];
  }),
}));

import { useVoiceLibraryStore } from "./voiceLibraryStore";
import { INSERT_VOICE_PROFILE, RENAME_VOICE_PROFILE } from "./voiceProfilesTable";

const initial = useVoiceLibraryStore.getState();

beforeEach(() => {
  db.rows = [
    { id: "a", name: "Old", voice_id: "v-old", preview_url: null, created_at: 1 },
    { id: "b", name: "New", voice_id: "v-new", preview_url: "/p.mp3", created_at: 2 },
  ];
  db.fail = null;
  db.calls.length = 0;
  useVoiceLibraryStore.setState(initial, true);
});

const state = () => useVoiceLibraryStore.getState();

describe("the voice library", () => {
  it("finds nothing before the first load, then lists newest first", async () => {
    expect(state().findByVoiceId("v-new")).toBeNull();
    await state().refresh();
    expect(state().voices.map((v) => v.id)).toEqual(["b", "a"]);
    expect(state().voices[0]).toEqual({
      id: "b",
      name: "New",
      voiceId: "v-new",
      previewUrl: "/p.mp3",
      createdAt: 2,
    });
    expect(state()).toMatchObject({ isLoading: false, hasLoaded: true, error: null });
    expect(state().findByVoiceId("v-old")?.id).toBe("a");
  });

  it("marks a failed load as loaded, keeps the list and names the failure", async () => {
    await state().refresh();
    db.fail = "error returned from database: (code: 1) no such table";
    await state().refresh();
    expect(state()).toMatchObject({
      error: "Failed to load voices",
      isLoading: false,
      hasLoaded: true,
    });
    expect(state().voices).toHaveLength(2);
    db.fail = new Error("disk I/O error");
    await state().refresh();
    expect(state().error).toBe("disk I/O error");
  });

  it("creates a voice first in the list, trimming its name", async () => {
    await state().refresh();
    const created = await state().createVoice(
      "  Narrator ",
      "v-9",
      "/Documents/Vellarion/Outputs/x.mp3",
    );
    expect(created).toMatchObject({
      name: "Narrator",
      voiceId: "v-9",
      previewUrl: "/Documents/Vellarion/Outputs/x.mp3",
    });
    expect(state().voices[0]).toEqual(created);
    expect(db.calls.at(-1)).toEqual([
      INSERT_VOICE_PROFILE,
      [created?.id, "Narrator", "v-9", "/Documents/Vellarion/Outputs/x.mp3", created?.createdAt],
    ]);
    expect(await state().createVoice("   ", "v-10")).toMatchObject({ name: "", previewUrl: null });
  });

  it("asked again for a voice it is saving, saves it once and gives the same profile", async () => {
    await state().refresh();
    const [first, second] = await Promise.all([
      state().createVoice("Narrator", "v-9", "/p.mp3"),
      state().createVoice("Narrator", "v-9", "/p.mp3"),
    ]);
    expect(second).toBe(first);
    expect(db.calls.filter(([q]) => q === INSERT_VOICE_PROFILE)).toHaveLength(1);
    expect(state().voices.filter((v) => v.voiceId === "v-9")).toHaveLength(1);
    // Once that save has ended, another voice, or the same one again, is saved anew.
    await state().createVoice("Other", "v-10");
    expect(db.calls.filter(([q]) => q === INSERT_VOICE_PROFILE)).toHaveLength(2);
  });

  it("gives null and the fixed text when saving fails", async () => {
    db.fail = "database is locked";
    expect(await state().createVoice("A", "v")).toBeNull();
    expect(state()).toMatchObject({
      error: "Failed to save voice",
      isLoading: false,
      hasLoaded: false,
    });
  });

  it("renames with the trimmed name and ignores a blank one", async () => {
    await state().refresh();
    await state().renameVoice("a", "   ");
    expect(db.calls.some(([q]) => q === RENAME_VOICE_PROFILE)).toBe(false);
    await state().renameVoice("a", " Calm ");
    expect(db.calls.at(-1)).toEqual([RENAME_VOICE_PROFILE, ["Calm", "a"]]);
    expect(state().voices.find((v) => v.id === "a")?.name).toBe("Calm");
    db.fail = "locked";
    await state().renameVoice("a", "X");
    expect(state().error).toBe("Failed to rename voice");
  });

  it("deletes a voice, and a missing one without complaint", async () => {
    await state().refresh();
    await state().deleteVoice("b");
    await state().deleteVoice("zzz");
    expect(state().voices.map((v) => v.id)).toEqual(["a"]);
    expect(state().error).toBeNull();
    db.fail = "locked";
    await state().deleteVoice("a");
    expect(state()).toMatchObject({
      error: "Failed to delete voice",
      voices: [expect.objectContaining({ id: "a" })],
    });
  });
});
