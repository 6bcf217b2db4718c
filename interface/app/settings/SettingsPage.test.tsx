import { act, fireEvent, screen, waitFor, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";

// The backend as the page meets it: a credential store (its first read held
// back until a test lets it go), the folder dialog, the file plugin's scope
// and an empty voice table.
const backend = vi.hoisted(() => {
  let openFirstRead = () => {};
  const firstRead = new Promise<void>((resolve) => (openFirstRead = resolve));
  return {
    entries: new Map<string, string>([["falApiKey", "fal-stored"]]),
    firstRead,
    openFirstRead,
    failWrites: false,
    /** Reads fail as when the keyring stays locked (its prompt refused). */
    locked: false,
    /** When set, the next write waits for it. */
    writeGate: null as Promise<void> | null,
    dialogAnswer: null as string | null,
    documents: "/home/u/Documents",
    calls: [] as { cmd: string; args: Record<string, unknown> }[],
  };
});

vi.mock("../invoke", () => ({
  invoke: async (cmd: string, args: Record<string, unknown> = {}) => {
    backend.calls.push({ cmd, args });
    const name = args.name as string;
    switch (cmd) {
      case "plugin:credentials|get": {
        const value = backend.entries.get(name) ?? null;
        await backend.firstRead;
        if (backend.locked) throw "The keyring is locked";
        return value;
      }
      case "plugin:credentials|set":
      case "plugin:credentials|delete": {
        const gate = backend.writeGate;
        backend.writeGate = null;
        if (gate) await gate;
        if (backend.failWrites) throw "Credential store unavailable: Could not connect";
        if (cmd.endsWith("set")) backend.entries.set(name, args.value as string);
        else backend.entries.delete(name);
        return null;
      }
      case "plugin:dialog|open":
        return backend.dialogAnswer;
      case "plugin:fs|read_file": {
        const path = args.path as string;
        if (path === backend.documents || path.startsWith(`${backend.documents}/`)) {
          throw `failed to open file at path: ${path} with error: Is a directory`;
        }
        throw `forbidden path: ${path}`;
      }
      case "plugin:opener|open_url":
        return null;
      case "plugin:sql|load":
        return args.db;
      case "plugin:sql|select":
        return [];
      case "plugin:sql|execute":
        return [0, 0];
      default:
        throw `Command ${cmd} not found`;
    }
  },
}));

import { namesWithoutTheirText } from "../../testing/namesWithoutTheirText";
import { renderPageAt } from "../../testing/renderPageAt";
import { DEFAULT_OUTPUT_DIRECTORY, useSettingsStore, whenApiKeysLoaded } from "../settingsStore";
import { SettingsPage } from "./SettingsPage";

/** Lets the credential store's first answer go, for tests that do not watch it arrive. */
function keysLoaded(): Promise<void> {
  backend.openFirstRead();
  return whenApiKeysLoaded();
}

const keyField = (scope: HTMLElement = document.body) =>
  within(scope).getByLabelText<HTMLInputElement>("fal.ai API Key");
const saveButton = () => screen.getByRole("button", { name: /Save Settings|Saved/ });
const credentialWrites = () =>
  backend.calls.filter(
    (c) => c.cmd === "plugin:credentials|set" || c.cmd === "plugin:credentials|delete",
  );

function renderSettings() {
  const router = renderPageAt("/settings", SettingsPage);
  return { router, user: userEvent.setup() };
}

async function openSettingsAgain(router: ReturnType<typeof renderPageAt>) {
  await act(() => router.navigate({ to: "/settings" }));
  await screen.findByLabelText("fal.ai API Key");
}

beforeEach(() => {
  backend.failWrites = false;
  backend.locked = false;
  backend.writeGate = null;
  backend.dialogAnswer = null;
  backend.calls.length = 0;
  vi.spyOn(console, "error").mockImplementation(() => {});
});

afterEach(() => {
  vi.useRealTimers();
  vi.restoreAllMocks();
});

describe("a key that arrives after the page opened", () => {
  it("fills an untouched field, never one the user typed into, and is not deleted unseen", async () => {
    // Two visits side by side while the credential store has not answered yet.
    renderPageAt("/settings", SettingsPage, (page) => (
      <section aria-label="untouched">{page}</section>
    ));
    renderPageAt("/settings", SettingsPage, (page) => <section aria-label="typed">{page}</section>);
    const untouched = await screen.findByRole("region", { name: "untouched" });
    const typed = screen.getByRole("region", { name: "typed" });
    await within(typed).findByLabelText("fal.ai API Key");
    expect(keyField(untouched).value).toBe("");

    const user = userEvent.setup();
    await user.type(keyField(typed), "a");
    await user.clear(keyField(typed));

    await act(async () => {
      backend.openFirstRead();
      await keysLoaded();
    });
    await waitFor(() => expect(keyField(untouched).value).toBe("fal-stored"));
    expect(keyField(typed).value).toBe("");

    // The emptied field held no key the page had loaded: saving leaves the
    // stored key alone.
    await user.click(within(typed).getByRole("button", { name: "Save Settings" }));
    await within(typed).findByRole("button", { name: "Saved" });
    expect(credentialWrites()).toEqual([]);
    expect(backend.entries.get("falApiKey")).toBe("fal-stored");
  });
});

describe("the settings page", () => {
  beforeEach(async () => {
    await keysLoaded();
    backend.entries.set("falApiKey", "fal-stored");
    useSettingsStore.setState({
      falApiKey: "fal-stored",
      replicateApiKey: "r8_stored-token",
      outputDirectory: DEFAULT_OUTPUT_DIRECTORY,
      uiScale: 1,
    });
    backend.calls.length = 0;
  });

  it("opens on API Keys with its four sections in order, each its own heading", async () => {
    const { user } = renderSettings();
    const nav = await screen.findByRole("navigation", { name: "Settings sections" });
    const entries = within(nav).getAllByRole("button");
    expect(entries.map((e) => e.textContent)).toEqual([
      "API Keys",
      "Voice Library",
      "Output",
      "Display",
    ]);
    expect(screen.getByRole("heading", { level: 1 }).textContent).toBe("API Keys");
    expect(entries[0]).toHaveProperty("ariaCurrent", "page");
    // Where the keys live and where they go: every Fal request carries the key.
    expect(
      screen.getByText(
        "Your API keys are stored in your system keyring and each is sent only to its own service.",
      ),
    ).toBeTruthy();
    // No control's name leaves out the text it shows, in any section.
    for (const entry of entries) {
      await user.click(entry);
      expect(namesWithoutTheirText(document.body)).toEqual([]);
    }
    await user.click(entries[3]!);
    expect(screen.getByRole("heading", { level: 1 }).textContent).toBe("Display");
    expect(screen.queryByLabelText("fal.ai API Key")).toBeNull();
  });

  it("shows the Replicate field empty and out of reach, whatever token is stored", async () => {
    renderSettings();
    const field = await screen.findByLabelText<HTMLInputElement>("Replicate API Key");
    expect(field.value).toBe("");
    expect(field.readOnly).toBe(true);
    expect(field.tabIndex).toBe(-1);
    expect(field.placeholder).toBe("r8_...");
    expect(field.closest("[inert]")).not.toBeNull();
    expect(screen.getByText("Coming Soon")).toBeTruthy();
  });

  it("masks the key until asked, and opens the key page in the default browser", async () => {
    const { user } = renderSettings();
    const field = await screen.findByLabelText<HTMLInputElement>("fal.ai API Key");
    expect(field.value).toBe("fal-stored");
    expect(field.type).toBe("password");
    await user.click(screen.getByRole("button", { name: "Show key" }));
    expect(field.type).toBe("text");
    await user.click(screen.getByRole("button", { name: "Hide key" }));
    expect(field.type).toBe("password");

    await user.click(screen.getByRole("link", { name: "fal.ai" }));
    expect(backend.calls.filter((c) => c.cmd === "plugin:opener|open_url")).toEqual([
      { cmd: "plugin:opener|open_url", args: { url: "https://fal.ai/dashboard/keys" } },
    ]);
  });

  it("shows Saved only once the new key is in the credential store", async () => {
    const { user } = renderSettings();
    await user.clear(await screen.findByLabelText("fal.ai API Key"));
    await user.type(keyField(), "fal-new");
    let release = () => {};
    backend.writeGate = new Promise<void>((resolve) => (release = resolve));
    await user.click(saveButton());
    expect(saveButton().textContent).toBe("Save Settings");
    expect(useSettingsStore.getState().falApiKey).toBe("fal-new");
    await act(async () => release());
    await waitFor(() => expect(saveButton().textContent).toBe("Saved"));
    expect(backend.entries.get("falApiKey")).toBe("fal-new");
    expect(screen.queryByRole("alert")).toBeNull();
  });

  it("shows the credential store's error instead of Saved when the key cannot be kept", async () => {
    const { user } = renderSettings();
    await user.clear(await screen.findByLabelText("fal.ai API Key"));
    await user.type(keyField(), "fal-new");
    backend.failWrites = true;
    await user.click(saveButton());
    const alert = await screen.findByRole("alert");
    expect(alert.textContent).toBe(
      "The Fal key was not saved: Credential store unavailable: Could not connect",
    );
    expect(saveButton().textContent).toBe("Save Settings");
    expect(backend.entries.get("falApiKey")).toBe("fal-stored");

    // Once the store works again the same click keeps it, and the error goes.
    backend.failWrites = false;
    await user.click(saveButton());
    await waitFor(() => expect(saveButton().textContent).toBe("Saved"));
    expect(screen.queryByRole("alert")).toBeNull();
    expect(backend.entries.get("falApiKey")).toBe("fal-new");
  });

  it("keeps a key the keyring would not give: says why, writes nothing over it, tries again", async () => {
    useSettingsStore.setState({
      falApiKey: null,
      keyReadErrors: { falApiKey: "The keyring is locked", replicateApiKey: null },
    });

    const { user } = renderSettings();
    const field = await screen.findByLabelText<HTMLInputElement>("fal.ai API Key");
    expect(field.value).toBe("");
    expect(field.readOnly).toBe(true);
    expect(screen.getByRole("alert").textContent).toContain(
      "The stored key could not be read: The keyring is locked",
    );
    await user.type(field, "fal-over-it");
    await user.click(saveButton());
    await waitFor(() => expect(saveButton().textContent).toBe("Saved"));
    expect(credentialWrites()).toEqual([]);
    expect(backend.entries.get("falApiKey")).toBe("fal-stored");

    // Refused again, then unlocked at the next prompt.
    backend.locked = true;
    await user.click(screen.getByRole("button", { name: "Try Again" }));
    await waitFor(() =>
      expect(screen.getByRole("button", { name: "Try Again" }).hasAttribute("disabled")).toBe(
        false,
      ),
    );
    expect(keyField().readOnly).toBe(true);
    backend.locked = false;
    await user.click(screen.getByRole("button", { name: "Try Again" }));
    await waitFor(() => expect(keyField().value).toBe("fal-stored"));
    expect(keyField().readOnly).toBe(false);
    expect(screen.queryByRole("alert")).toBeNull();
  });

  it("removes the key when the loaded key is cleared and saved", async () => {
    const { user } = renderSettings();
    await user.clear(await screen.findByLabelText("fal.ai API Key"));
    await user.click(saveButton());
    await waitFor(() => expect(saveButton().textContent).toBe("Saved"));
    expect(credentialWrites()).toEqual([
      { cmd: "plugin:credentials|delete", args: { name: "falApiKey" } },
    ]);
    expect(useSettingsStore.getState().falApiKey).toBeNull();
  });

  it("touches no key when the field was not edited", async () => {
    const { user } = renderSettings();
    await screen.findByLabelText("fal.ai API Key");
    await user.click(saveButton());
    expect(saveButton().textContent).toBe("Saved");
    expect(credentialWrites()).toEqual([]);
  });

  it("keeps Saved for 2000 ms from the first click; a second click does not prolong it", async () => {
    vi.useFakeTimers();
    renderSettings();
    await act(async () => {
      await vi.advanceTimersByTimeAsync(10);
    });
    fireEvent.click(saveButton());
    expect(saveButton().textContent).toBe("Saved");
    await act(async () => {
      await vi.advanceTimersByTimeAsync(1500);
    });
    fireEvent.click(saveButton());
    expect(saveButton().textContent).toBe("Saved");
    await act(async () => {
      await vi.advanceTimersByTimeAsync(499);
    });
    expect(saveButton().textContent).toBe("Saved");
    await act(async () => {
      await vi.advanceTimersByTimeAsync(1);
    });
    expect(saveButton().textContent).toBe("Save Settings");
  });

  it("discards drafts on leaving, and comes back on API Keys with the key masked", async () => {
    backend.dialogAnswer = "/home/u/Documents/Renders";
    const { router, user } = renderSettings();
    await user.click(await screen.findByRole("button", { name: "Show key" }));
    await user.clear(keyField());
    await user.type(keyField(), "fal-unsaved");
    await user.click(screen.getByRole("button", { name: "Output" }));
    await user.click(screen.getByRole("button", { name: "Browse" }));
    await waitFor(() =>
      expect(screen.getByTestId("output-directory").textContent).toBe("/home/u/Documents/Renders"),
    );

    const voiceLoads = () => backend.calls.filter((c) => c.cmd === "plugin:sql|select").length;
    expect(voiceLoads()).toBe(1);

    await user.click(screen.getByRole("link", { name: "Back" }));
    await screen.findByText("canvas page");
    await openSettingsAgain(router);
    // The voice list is loaded again on every visit.
    await waitFor(() => expect(voiceLoads()).toBe(2));

    expect(screen.getByRole("heading", { level: 1 }).textContent).toBe("API Keys");
    expect(keyField().value).toBe("fal-stored");
    expect(keyField().type).toBe("password");
    expect(useSettingsStore.getState().falApiKey).toBe("fal-stored");
    expect(useSettingsStore.getState().outputDirectory).toBe(DEFAULT_OUTPUT_DIRECTORY);
    expect(credentialWrites()).toEqual([]);
  });
});

describe("the output folder", () => {
  beforeEach(async () => {
    await keysLoaded();
    useSettingsStore.setState({ outputDirectory: DEFAULT_OUTPUT_DIRECTORY });
  });

  async function openOutput() {
    const view = renderSettings();
    await view.user.click(await screen.findByRole("button", { name: "Output" }));
    return view;
  }

  it("takes a folder under Documents from the picker and stores it on saving", async () => {
    backend.dialogAnswer = "/home/u/Documents/Renders";
    const { user } = await openOutput();
    expect(screen.getByTestId("output-directory").textContent).toBe(DEFAULT_OUTPUT_DIRECTORY);
    await user.click(screen.getByRole("button", { name: "Browse" }));
    await waitFor(() =>
      expect(screen.getByTestId("output-directory").textContent).toBe("/home/u/Documents/Renders"),
    );
    expect(backend.calls.find((c) => c.cmd === "plugin:dialog|open")?.args).toEqual({
      options: { directory: true, multiple: false, title: "Choose Output Directory" },
    });
    expect(useSettingsStore.getState().outputDirectory).toBe(DEFAULT_OUTPUT_DIRECTORY);
    await user.click(saveButton());
    expect(useSettingsStore.getState().outputDirectory).toBe("/home/u/Documents/Renders");
  });

  it("refuses a folder outside Documents with a clear message and keeps the draft", async () => {
    backend.dialogAnswer = "/home/u/.config/autostart";
    const { user } = await openOutput();
    await user.click(screen.getByRole("button", { name: "Browse" }));
    expect((await screen.findByRole("alert")).textContent).toBe(
      "Output folder must be inside the Documents folder: /home/u/.config/autostart",
    );
    expect(screen.getByTestId("output-directory").textContent).toBe(DEFAULT_OUTPUT_DIRECTORY);
    await user.click(saveButton());
    expect(useSettingsStore.getState().outputDirectory).toBe(DEFAULT_OUTPUT_DIRECTORY);
  });

  it("changes nothing when the picker is cancelled, and shows an empty folder as the default dimmed", async () => {
    useSettingsStore.setState({ outputDirectory: "" });
    const { user } = await openOutput();
    const box = screen.getByTestId("output-directory");
    expect(box.textContent).toBe(DEFAULT_OUTPUT_DIRECTORY);
    expect(box.firstElementChild?.className).toContain("text-text-muted");
    await user.click(screen.getByRole("button", { name: "Browse" }));
    await waitFor(() =>
      expect(backend.calls.some((c) => c.cmd === "plugin:dialog|open")).toBe(true),
    );
    await user.click(saveButton());
    expect(useSettingsStore.getState().outputDirectory).toBe("");
  });
});

describe("the interface scale", () => {
  it("offers the eight scales and applies a click at once, without saving", async () => {
    await keysLoaded();
    useSettingsStore.setState({ uiScale: 1 });
    const { user } = renderSettings();
    await user.click(await screen.findByRole("button", { name: "Display" }));
    const scales = ["75%", "85%", "90%", "100%", "110%", "115%", "125%", "150%"];
    const buttons = scales.map((label) => screen.getByRole("button", { name: label }));
    expect(buttons.map((b) => b.getAttribute("aria-pressed"))).toEqual(
      scales.map((label) => String(label === "100%")),
    );
    await user.click(buttons[7]!);
    expect(useSettingsStore.getState().uiScale).toBe(1.5);
    expect(buttons[7]!.getAttribute("aria-pressed")).toBe("true");
    expect(buttons[7]!.className).toContain("border-primary");
  });
});
