import { expect, it, vi } from "vitest";
import { storageNotices, type Notice } from "./storageNotices";

it.each([
  [
    "a full disk",
    "Failed to save /p/a.json: No space left on device",
    "The disk is full (Failed to save /p/a.json: No space left on device). The changes stay in the app while it is open: free some space, and the next change saves them.",
  ],
  [
    "the write's own error",
    "Failed to save /p/a.json: Is a directory",
    "Failed to save /p/a.json: Is a directory. The changes stay in the app while it is open, and the next change tries again.",
  ],
])(
  "a failed save says why once for each project, until one of its saves succeeds: %s",
  (_case, error, text) => {
    const shown: Notice[] = [];
    const notices = storageNotices((notice) => shown.push(notice));
    notices.failed("a", error);
    notices.failed("a", error);
    notices.failed("b", error);
    notices.succeeded("b");
    expect(shown).toEqual([
      { title: "Not Saved", description: text },
      { title: "Not Saved", description: text },
    ]);
    notices.succeeded("a");
    notices.failed("a", error);
    expect(shown).toHaveLength(3);
  },
);

it("says where what could not be read is kept", () => {
  const show = vi.fn();
  storageNotices(show).keptAside([
    "/d/projects/a.json.unreadable-5",
    `in the app's local storage under "vellarion-projects:unreadable-7"`,
  ]);
  expect(show).toHaveBeenCalledWith({
    title: "Workflows Could Not Be Read",
    description:
      `What could not be read is kept unchanged: /d/projects/a.json.unreadable-5; ` +
      `in the app's local storage under "vellarion-projects:unreadable-7".`,
  });
});

it("says which workflows a newer version made, and that they are left as they are", () => {
  const show = vi.fn();
  storageNotices(show).newerVersion(["/d/projects/a.json", "/d/projects/b.json"]);
  expect(show).toHaveBeenCalledWith({
    title: "Workflows From a Newer Version",
    description:
      "A newer version of the app made these, so this one does not list them; they are kept unchanged: " +
      "/d/projects/a.json; /d/projects/b.json.",
  });
});
