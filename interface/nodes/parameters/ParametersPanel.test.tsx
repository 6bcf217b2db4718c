import { act, cleanup, screen, waitFor, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { namesWithoutTheirText } from "../../testing/namesWithoutTheirText";
import { afterEach, beforeAll, beforeEach, describe, expect, it, vi } from "vitest";

// The voice table behind the SQL bridge; no credential store (keys are set by the tests).
const backend = vi.hoisted(() => ({
  voiceLoads: 0,
  voices: [] as {
    id: string;
    name: string;
    voice_id: string;
    preview_url: string | null;
    created_at: number;
  }[],
}));
vi.mock("../../app/invoke", () => ({
  invoke: async (cmd: string, args: { db?: string; query?: string }) => {
    if (cmd === "plugin:sql|load") return args.db;
    if (cmd === "plugin:sql|select") {
      backend.voiceLoads++;
      return backend.voices;
    }
    if (cmd === "plugin:sql|execute") return [0, 0];
    if (cmd === "get_media_server_port") return 47100;
    return null;
  },
}));
// A model description fetched from Fal arrives when the test lets it.
const arrival = vi.hoisted(() => ({ release: () => {} }));
vi.mock("../../models/fal/FalModelCatalogue", () => ({
  fetchFalModelConfig: vi.fn(
    () => new Promise((resolve) => (arrival.release = () => resolve(null))),
  ),
  fetchFalModelConfigWithEdit: vi.fn(),
}));

import { useSettingsStore, whenApiKeysLoaded } from "../../app/settingsStore";
import type { WorkflowNode } from "../../editor/types";
import { useWorkflowStore } from "../../editor/workflowStore";
import { useVoiceLibraryStore } from "../../gallery/voiceLibraryStore";
import type { ModelConfig, ModelParameter } from "../../models/modelConfig";
import { fetchFalModelConfig } from "../../models/fal/FalModelCatalogue";
import { dynamicModelConfigCache } from "../../models/modelConfigCache";
import { modelCacheKey, type ModelRef } from "../../models/modelRef";
import { renderPageAt } from "../../testing/renderPageAt";
import { ParametersPanel } from "./ParametersPanel";

const tts: ModelRef = { provider: "replicate", id: "minimax/speech-02-hd" };
const cloning: ModelRef = { provider: "replicate", id: "minimax/voice-cloning" };
const falTts: ModelRef = { provider: "fal", id: "fal-ai/test/tts" };
const unfetched: ModelRef = { provider: "fal", id: "fal-ai/not/fetched-yet" };
const noParameters: ModelRef = { provider: "replicate", id: "someone/bare" };

const parameters: ModelParameter[] = [
  {
    key: "emotion",
    label: "Emotion",
    type: "enum",
    options: [
      { value: "calm", label: "Calm" },
      { value: "happy", label: "Happy" },
    ],
    defaultValue: "calm",
  },
  {
    key: "duration",
    label: "Duration",
    type: "enum",
    options: [
      { value: 4, label: "4s" },
      { value: 8, label: "8s" },
    ],
  },
  { key: "mode", label: "Mode", type: "enum", options: [{ value: "only", label: "Only" }] },
  { key: "normalize", label: "Normalize", type: "boolean", defaultValue: true },
  { key: "speed", label: "Speed", type: "number", min: 0.5, max: 2, step: 0.1, defaultValue: 1 },
  { key: "seed", label: "Seed", type: "number" },
  { key: "style", label: "Style", type: "text" },
  { key: "voice_id", label: "Voice", type: "text" },
];

function config(model: ModelRef, params: ModelParameter[]): ModelConfig {
  return {
    id: "test",
    label: "Test",
    description: "",
    model,
    outputType: "audio",
    promptKey: "prompt",
    ports: [],
    parameters: params,
  };
}

function generationNode(
  id: string,
  model: ModelRef,
  extra: Record<string, unknown> = {},
): WorkflowNode {
  return {
    id,
    type: "AudioNode",
    position: { x: 0, y: 0 },
    data: {
      kind: "AudioNode",
      title: `Audio ${id}`,
      runState: "idle",
      model,
      inputs: { prompt: "hello" },
      ...extra,
    },
  };
}

function mediaNode(id: string): WorkflowNode {
  return {
    id,
    type: "MediaUploadNode",
    position: { x: 0, y: 0 },
    data: { kind: "MediaUploadNode", title: "Media Upload" },
  };
}

function showNodes(...nodes: WorkflowNode[]) {
  act(() => useWorkflowStore.getState().setNodes(nodes));
}

const inputsOf = (id: string) =>
  useWorkflowStore.getState().nodes.find((n) => n.id === id)?.data.inputs as Record<
    string,
    unknown
  >;

function renderPanel() {
  const router = renderPageAt("/canvas", ParametersPanel);
  return { router, user: userEvent.setup() };
}

const panel = () => screen.getByRole("region", { name: "Parameters" });
// A control that shows its value, by its label.
const named = (label: string) => new RegExp(`^${label}: `);

beforeAll(async () => {
  await whenApiKeysLoaded();
});

beforeEach(() => {
  dynamicModelConfigCache.clear();
  dynamicModelConfigCache.set(modelCacheKey(tts), config(tts, parameters));
  dynamicModelConfigCache.set(modelCacheKey(cloning), config(cloning, [parameters[3]!]));
  dynamicModelConfigCache.set(modelCacheKey(falTts), config(falTts, [parameters[7]!]));
  dynamicModelConfigCache.set(modelCacheKey(noParameters), config(noParameters, []));
  useSettingsStore.setState({ falApiKey: null });
  useVoiceLibraryStore.setState({ voices: [], hasLoaded: false, error: null, isLoading: false });
  backend.voiceLoads = 0;
  backend.voices = [];
  useWorkflowStore.getState().setNodes([]);
  vi.mocked(fetchFalModelConfig).mockClear();
  // jsdom plays no sound.
  vi.spyOn(HTMLMediaElement.prototype, "play").mockResolvedValue();
  vi.spyOn(HTMLMediaElement.prototype, "pause").mockImplementation(() => {});
});

afterEach(() => {
  cleanup();
  vi.restoreAllMocks();
});

describe("which node the panel edits", () => {
  it("shows nothing without a selection, or when the first selected node is not a generation node", async () => {
    renderPanel();
    showNodes(generationNode("a", tts));
    expect(screen.queryByRole("region", { name: "Parameters" })).toBeNull();
    showNodes(
      { ...mediaNode("m"), selected: true },
      { ...generationNode("a", tts), selected: true },
    );
    expect(screen.queryByRole("region", { name: "Parameters" })).toBeNull();
  });

  it("edits the first selected generation node in list order, and follows the selection", async () => {
    renderPanel();
    showNodes(
      generationNode("a", tts),
      { ...generationNode("b", tts), selected: true },
      {
        ...generationNode("c", tts),
        selected: true,
      },
    );
    expect(
      within(await screen.findByRole("region", { name: "Parameters" })).getByText("Audio b"),
    ).toBeTruthy();
    expect(within(panel()).getByText("minimax/speech-02-hd")).toBeTruthy();
    showNodes(generationNode("a", tts), generationNode("b", tts));
    expect(screen.queryByRole("region", { name: "Parameters" })).toBeNull();
  });

  it("shows a row per parameter in configuration order, and an empty body for none", async () => {
    renderPanel();
    showNodes({ ...generationNode("a", tts), selected: true });
    await screen.findByRole("region", { name: "Parameters" });
    const labels = [...panel().querySelectorAll("[title]")]
      .map((el) => el.getAttribute("title"))
      .filter((t) => parameters.some((p) => p.label === t));
    expect(labels).toEqual(parameters.map((p) => p.label));

    showNodes({ ...generationNode("a", noParameters), selected: true });
    await waitFor(() => expect(within(panel()).getByText("someone/bare")).toBeTruthy());
    expect(within(panel()).queryByRole("button")).toBeNull();
    expect(within(panel()).queryByText("Loading parameters…")).toBeNull();
  });
});

describe("a model without a configuration", () => {
  it("keeps the loading row without a Fal key", async () => {
    renderPanel();
    showNodes({ ...generationNode("a", unfetched), selected: true });
    const p = within(await screen.findByRole("region", { name: "Parameters" }));
    expect(p.getByText("Loading parameters…")).toBeTruthy();
    expect(vi.mocked(fetchFalModelConfig)).not.toHaveBeenCalled();
  });

  it("asks for the description once the node is selected, and shows its rows when it arrives", async () => {
    useSettingsStore.setState({ falApiKey: "fal-key" });
    renderPanel();
    showNodes(generationNode("a", unfetched));
    expect(vi.mocked(fetchFalModelConfig)).not.toHaveBeenCalled();
    showNodes({ ...generationNode("a", unfetched), selected: true });
    const p = within(await screen.findByRole("region", { name: "Parameters" }));
    expect(p.getByText("Loading parameters…")).toBeTruthy();
    expect(vi.mocked(fetchFalModelConfig)).toHaveBeenCalledTimes(1);
    dynamicModelConfigCache.set(modelCacheKey(unfetched), config(unfetched, [parameters[6]!]));
    await act(async () => arrival.release());
    await waitFor(() => expect(within(panel()).getByLabelText("Style")).toBeTruthy());
    expect(within(panel()).queryByText("Loading parameters…")).toBeNull();
  });
});

describe("the controls", () => {
  async function open(extra: Record<string, unknown> = {}) {
    const view = renderPanel();
    showNodes({ ...generationNode("a", tts, extra), selected: true });
    await screen.findByRole("region", { name: "Parameters" });
    return view;
  }

  it("show the stored value or the default, and store nothing until changed", async () => {
    await open();
    const p = within(panel());
    // Each named by its label and what it shows.
    expect(p.getByRole("button", { name: "Emotion: Calm" }).textContent).toBe("Calm");
    expect(p.getByRole("button", { name: "Duration: —" }).textContent).toBe("—");
    expect(p.getByRole("button", { name: "Normalize: On" }).textContent).toBe("On");
    expect(namesWithoutTheirText(panel())).toEqual([]);
    expect(p.getByLabelText<HTMLInputElement>("Speed").value).toBe("");
    expect(p.getByLabelText<HTMLInputElement>("Speed").placeholder).toBe("1");
    expect(p.getByLabelText<HTMLInputElement>("Seed").placeholder).toBe("");
    expect(p.getByLabelText<HTMLInputElement>("Style").placeholder).toBe("Style");
    expect(inputsOf("a")).toEqual({ prompt: "hello" });
  });

  it("an enum stores the option's own value; a single option cannot be opened", async () => {
    const { user } = await open({ inputs: { prompt: "hello", emotion: "angry" } });
    const p = within(panel());
    expect(p.getByRole("button", { name: named("Emotion") }).textContent).toBe("angry");
    await user.click(p.getByRole("button", { name: named("Emotion") }));
    const items = await screen.findAllByRole("menuitemradio");
    expect(items.map((i) => i.getAttribute("aria-checked"))).toEqual(["false", "false"]);
    await user.keyboard("{Escape}");

    await user.click(p.getByRole("button", { name: named("Duration") }));
    await user.click(await screen.findByRole("menuitemradio", { name: "4s" }));
    expect(inputsOf("a")).toEqual({ prompt: "hello", emotion: "angry", duration: 4 });
    expect(p.getByRole("button", { name: named("Duration") }).textContent).toBe("4s");

    expect(p.getByRole("button", { name: named("Mode") })).toHaveProperty("disabled", true);
  });

  it("options equal as text are items of their own: one is marked, each stores its own value", async () => {
    const steps: ModelParameter = {
      key: "steps",
      label: "Steps",
      type: "enum",
      options: [
        { value: 4, label: "4" },
        { value: "4", label: "4" },
        { value: 8, label: "8" },
      ],
    };
    dynamicModelConfigCache.set(modelCacheKey(tts), config(tts, [steps]));
    const errors = vi.spyOn(console, "error");
    const { user } = await open({ inputs: { prompt: "hello", steps: "4" } });
    const button = within(panel()).getByRole("button", { name: named("Steps") });
    const checked = async () => {
      await user.click(button);
      const items = await screen.findAllByRole("menuitemradio");
      return items.map((item) => item.getAttribute("aria-checked"));
    };
    expect(await checked()).toEqual(["false", "true", "false"]);
    await user.click(screen.getAllByRole("menuitemradio")[0]!);
    expect(inputsOf("a").steps).toBe(4);
    expect(await checked()).toEqual(["true", "false", "false"]);
    await user.click(screen.getAllByRole("menuitemradio")[1]!);
    expect(inputsOf("a").steps).toBe("4");
    // React's warning about two children with one key.
    expect(errors.mock.calls.some((call) => String(call[0]).includes("same key"))).toBe(false);
  });

  it("a boolean stores the negation of what it shows", async () => {
    const { user } = await open();
    const toggle = within(panel()).getByRole("button", { name: named("Normalize") });
    await user.click(toggle);
    expect(inputsOf("a").normalize).toBe(false);
    expect(toggle.textContent).toBe("Off");
    await user.click(toggle);
    expect(inputsOf("a").normalize).toBe(true);
  });

  it("a number stores what is typed, out of range too; clearing keeps the stored number", async () => {
    const { user } = await open({ inputs: { prompt: "hello", speed: 1.5 } });
    const speed = within(panel()).getByLabelText<HTMLInputElement>("Speed");
    expect(speed.value).toBe("1.5");
    await user.clear(speed);
    expect(inputsOf("a").speed).toBe(1.5);
    await user.type(speed, "7");
    expect(inputsOf("a").speed).toBe(7);
    await user.clear(speed);
    await user.tab();
    expect(speed.value).toBe("7");
    expect(inputsOf("a").speed).toBe(7);
  });

  it("a text stores every edit, and an emptied field takes its key out", async () => {
    const { user } = await open();
    const style = within(panel()).getByLabelText<HTMLInputElement>("Style");
    await user.type(style, "soft");
    expect(inputsOf("a").style).toBe("soft");
    await user.clear(style);
    expect(inputsOf("a")).toEqual({ prompt: "hello" });
  });

  it("are all disabled while the node runs, except the voice library links and the preview", async () => {
    backend.voices = [
      {
        id: "v1",
        name: "Narrator",
        voice_id: "voice-1",
        preview_url: "https://x/n.mp3",
        created_at: 1,
      },
    ];
    renderPanel();
    showNodes({
      ...generationNode("a", tts, { runState: "running", inputs: { voice_id: "voice-1" } }),
      selected: true,
    });
    const p = within(await screen.findByRole("region", { name: "Parameters" }));
    await waitFor(() => expect(p.getByRole("button", { name: "Play preview" })).toBeTruthy());
    for (const label of ["Emotion", "Duration", "Normalize"]) {
      expect(p.getByRole("button", { name: named(label) })).toHaveProperty("disabled", true);
    }
    expect(p.getByRole("button", { name: "Saved" })).toHaveProperty("disabled", true);
    for (const name of ["Speed", "Seed", "Style", "Voice ID"]) {
      expect(p.getByLabelText(name)).toHaveProperty("disabled", true);
    }
    expect(p.getByRole("button", { name: "Open Voice Library" })).toHaveProperty("disabled", false);
    expect(p.getByRole("button", { name: "Play preview" })).toHaveProperty("disabled", false);

    act(() => useWorkflowStore.getState().updateNode("a", { runState: "success" }));
    expect(p.getByRole("button", { name: named("Normalize") })).toHaveProperty("disabled", false);
  });
});

describe("the voice models", () => {
  it("the voice-cloning model has the Voice Library button, which opens the settings", async () => {
    const { user } = renderPanel();
    showNodes({ ...generationNode("a", cloning, { runState: "running" }), selected: true });
    const button = within(await screen.findByRole("region", { name: "Parameters" })).getByRole(
      "button",
      {
        name: "Voice Library",
      },
    );
    expect(button).toHaveProperty("disabled", false);
    await user.click(button);
    await screen.findByText("settings page");
  });

  it("another MiniMax model picks its voice id from the library; a Fal model gets a plain field", async () => {
    backend.voices = [
      {
        id: "v1",
        name: "Narrator",
        voice_id: "voice-narrator-1",
        preview_url: null,
        created_at: 2,
      },
    ];
    const { user } = renderPanel();
    showNodes({ ...generationNode("a", tts), selected: true });
    const p = within(await screen.findByRole("region", { name: "Parameters" }));
    expect(p.queryByRole("button", { name: "Voice Library" })).toBeNull();
    await waitFor(() => expect(useVoiceLibraryStore.getState().voices).toHaveLength(1));
    await user.click(p.getByRole("button", { name: "Saved" }));
    await user.click(await screen.findByRole("menuitemradio", { name: /Narrator/ }));
    expect(inputsOf("a").voice_id).toBe("voice-narrator-1");
    await user.clear(p.getByLabelText("Voice ID"));
    expect(inputsOf("a")).toEqual({ prompt: "hello" });

    showNodes({ ...generationNode("b", falTts), selected: true });
    await waitFor(() => expect(within(panel()).getByLabelText("Voice")).toBeTruthy());
    expect(within(panel()).queryByLabelText("Voice ID")).toBeNull();
    expect(within(panel()).queryByRole("button", { name: "Saved" })).toBeNull();
  });

  it("loads the voice library once when mounted, unless it has loaded already", async () => {
    renderPanel();
    await waitFor(() => expect(backend.voiceLoads).toBe(1));
    expect(useVoiceLibraryStore.getState().hasLoaded).toBe(true);
  });

  it("does not load a library that has loaded already", async () => {
    useVoiceLibraryStore.setState({ hasLoaded: true });
    renderPanel();
    await act(async () => {});
    expect(backend.voiceLoads).toBe(0);
  });
});
